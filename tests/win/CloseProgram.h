// The three ways a running Pellaro is told to close, for tests in process
// and of the real exe alike.
#pragma once

#include <windows.h>

#include "resource.h"

namespace pellaro::test {

enum class CloseBy { kCloseMessage, kTrayQuit, kLogoff };

inline void CloseProgram(HWND window, CloseBy how) {
    switch (how) {
        case CloseBy::kCloseMessage: PostMessageW(window, WM_CLOSE, 0, 0); break;
        case CloseBy::kTrayQuit: PostMessageW(window, WM_COMMAND, IDM_QUIT, 0); break;
        case CloseBy::kLogoff:
            SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                                nullptr);
            SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                                nullptr);
            break;
    }
}

}  // namespace pellaro::test
