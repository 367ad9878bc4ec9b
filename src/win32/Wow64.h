// Whether this 32-bit program runs on 64-bit Windows, and the registry view
// that Windows' own 64-bit programs see there.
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

}  // namespace pellaro
