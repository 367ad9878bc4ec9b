// The program's own window messages, in one place so that no two share a
// number.
#pragma once

#include <windows.h>

namespace pellaro {

enum AppMessage : UINT {
    kTrayCallbackMessage = WM_APP + 1,  // the tray icon's events, to the main window
    kStartupMessage,                    // start-up, posted by the first activation
    kUpdateDoneMessage,      // the update check ended: its question runs with the engine unwound
    kChangeMessage,          // the change watcher: a location changed
    kHttpOutcomeMessage,     // an update request's outcome, to the engine's window
    kProgramCheckedMessage,  // the program checker learnt who made a program
    kAfterStartupMessage,    // start-up and its first scan are done: what can wait runs
};

}  // namespace pellaro
