/*
 * Detects WOW64 and turns file-system redirection off for a scope, looking up each kernel32
 * function at run time so the program still runs where they are missing.
 */
#include "win32/Wow64.h"

#include "win32/SystemError.h"

namespace pellaro {

bool IsWow64() {
    // Windows before XP SP2 has no IsWow64Process.
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto isWow64Process = Kernel32Function<IsWow64ProcessFn>("IsWow64Process");
    if (!isWow64Process) return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64)) {
        throw Win32Error("IsWow64Process", GetLastError());
    }
    return wow64 != FALSE;
}

REGSAM NativeView() { return NativeView(IsWow64()); }

FsRedirectionOff::FsRedirectionOff() {
    using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);
    const auto disableFn = Kernel32Function<Wow64DisableFn>("Wow64DisableWow64FsRedirection");
    // active_ is set only when the disable call succeeded, so the destructor restores only what it
    // changed, using the state saved in oldValue_.
    active_ = disableFn && disableFn(&oldValue_);
}

FsRedirectionOff::~FsRedirectionOff() {
    if (!active_) return;
    using Wow64RevertFn = BOOL(WINAPI*)(PVOID);
    if (const auto revertFn = Kernel32Function<Wow64RevertFn>("Wow64RevertWow64FsRedirection")) {
        revertFn(oldValue_);
    }
}

}  // namespace pellaro
