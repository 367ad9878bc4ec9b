// Whether this 32-bit program runs on 64-bit Windows, the registry view
// that Windows' own 64-bit programs see there, and file-system redirection.
#pragma once

#include <windows.h>

namespace pellaro {

// True when this 32-bit process runs under WOW64; raises Win32Error when
// IsWow64Process exists but fails. Windows without it is 32-bit.
bool IsWow64();

// KEY_WOW64_64KEY on 64-bit Windows, else 0 (32-bit Windows has one view).
// The second form is for callers told the answer (tests of either kind).
REGSAM NativeView();
inline REGSAM NativeView(bool wow64) { return wow64 ? KEY_WOW64_64KEY : 0; }

// A function of kernel32 looked up, not linked: the WOW64 functions are
// missing from older Windows. Null when it is not there.
template <typename Fn>
Fn Kernel32Function(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                  : nullptr;
}

// Redirection off for one scope, restored to its previous state at the
// end, so nested scopes cannot switch it on under an outer one. Keep the
// scope to the file calls: a message loop inside it would run the whole
// program, and load DLLs, with redirection off.
class FsRedirectionOff {
public:
    FsRedirectionOff();
    ~FsRedirectionOff();
    FsRedirectionOff(const FsRedirectionOff&) = delete;
    FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

private:
    void* oldValue_ = nullptr;
    bool active_ = false;
};

}  // namespace pellaro
