// Runs a handler so that no exception escapes into the window system:
// whatever it raises reaches the general error report instead.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "ui/U_MsgDlg_win.h"

namespace pellaro {

template <typename Handler>
auto GuardedCall(HWND owner, Handler&& handler, decltype(handler()) fallback) {
    try {
        return handler();
    } catch (const std::exception& error) {
        ReportError(owner, error.what());
    } catch (...) {
        ReportError(owner, "Unexpected error");
    }
    return fallback;
}

}  // namespace pellaro
