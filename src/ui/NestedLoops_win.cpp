#include "ui/NestedLoops_win.h"

#include <windows.h>

#include <vector>

namespace pellaro {

namespace {

// Every modal loop of the program runs on the one user-interface thread.
thread_local bool refused = false;

BOOL CALLBACK CollectDialog(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, ARRAYSIZE(className));
    if (lstrcmpW(className, L"#32770") == 0) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    }
    return TRUE;
}

}  // namespace

// Dialogs and message boxes share the class "#32770", and EndDialog ends
// either: no loop needs to be known by name.
void EndNestedLoops() {
    refused = true;
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    for (HWND dialog : dialogs) EndDialog(dialog, IDCANCEL);
    EndMenu();
}

bool NestedLoopsRefused() { return refused; }

void AllowNestedLoops() { refused = false; }

}  // namespace pellaro
