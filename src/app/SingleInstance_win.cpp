/*
 * Derives from the program's path one name that both the named mutex and the main window class
 * use, so every start of the same file arrives at the same name. The guard's constructor claims
 * the mutex, and IsFirst tells the caller whether this start got it. A start that did not get it
 * calls HandOver, which finds the first instance's window by that class name and sends its command
 * line. The first instance must register its window under WindowClassName for HandOver to find it.
 */
#include "app/SingleInstance_win.h"

#include <cstdio>

#include "win32/WideText.h"

namespace pellaro {

namespace {

// FNV-1a over the case-folded path: stable across runs and processes.
unsigned long long PathHash(const std::string& programPath) {
    std::wstring folded = Widen(programPath);
    // Upper-cases the path in place, so two spellings that differ only in case give the same hash
    // and the same instance.
    CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    unsigned long long hash = 1469598103934665603ull;
    for (const wchar_t c : folded) {
        hash ^= static_cast<unsigned long long>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::wstring InstanceNameFor(const std::string& programPath) {
    wchar_t name[64];
    // The result is "Pellaro-" plus 16 zero-padded hex digits, which is 24 characters plus a NUL
    // and fits in the 64-character buffer.
    std::swprintf(name, 64, L"Pellaro-%016llX", PathHash(programPath));
    return name;
}

InstanceGuard::InstanceGuard(const std::string& programPath, bool waitForPrevious) {
    const std::wstring name = InstanceNameFor(programPath);
    className_ = name + L".Main";
    for (int attempt = 0;; ++attempt) {
        // The "Local\\" prefix puts the mutex in the session's own namespace, so each logon
        // session has its own first instance.
        mutex_.reset(CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
        // Opening an existing mutex also returns a handle. GetLastError must be read right after
        // CreateMutexW to tell whether this call created it.
        first_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
        // With a 100 ms sleep between tries, 101 attempts give the previous instance about ten
        // seconds to end.
        if (first_ || !waitForPrevious || attempt == 100) return;
        // This handle is released before sleeping. If it were kept, it would hold the mutex alive
        // after the previous instance ended, and every retry would see ERROR_ALREADY_EXISTS.
        mutex_.reset();
        Sleep(100);
    }
}

bool InstanceGuard::HandOver(const std::wstring& commandLine) const {
    // The first instance may still be creating its window: wait a little.
    HWND first = nullptr;
    // Up to 50 tries 100 ms apart, which is about five seconds.
    for (int attempt = 0; attempt < 50 && !first; ++attempt) {
        first = FindWindowW(className_.c_str(), nullptr);
        if (!first) Sleep(100);
    }
    if (!first) return false;
    DWORD firstProcess = 0;
    GetWindowThreadProcessId(first, &firstProcess);
    // Grants the first instance's process the right to take the foreground. Without it, that
    // process's own SetForegroundWindow calls can be refused.
    AllowSetForegroundWindow(firstProcess);
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
    COPYDATASTRUCT data = {};
    data.dwData = kCommandLineCopyData;
    // The byte count includes the terminating NUL, so a command line "ab" is sent as 3 × 2 = 6
    // bytes.
    data.cbData = static_cast<DWORD>((commandLine.size() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(commandLine.c_str());
    DWORD_PTR result = 0;
    // Returns false when the window is hung or does not answer within five seconds.
    return SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

}  // namespace pellaro
