#include "win32/Wow64.h"

#include "win32/SystemError.h"

namespace pellaro {

bool IsWow64() {
    // Looked up, not linked: Windows before XP SP2 has no IsWow64Process.
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto isWow64Process = kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
                                             GetProcAddress(kernel, "IsWow64Process")))
                                       : nullptr;
    if (!isWow64Process) return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64)) {
        throw Win32Error("IsWow64Process", GetLastError());
    }
    return wow64 != FALSE;
}

REGSAM NativeView() { return NativeView(IsWow64()); }

}  // namespace pellaro
