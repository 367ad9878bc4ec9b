// Drives a running Win32 program from outside: finds its windows by
// caption, clicks buttons and menu items, reads texts, list rows and the
// status bar. Used by the end-to-end tests and the pellaro_drive tool.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win32/Handles.h"

namespace pellaro::driver {

// A started program; one still running when this goes out of scope is
// ended, so a failed test leaves no window behind.
struct Process {
    Process() = default;
    ~Process();
    Process(Process&&) = default;
    Process& operator=(Process&&) = default;

    KernelHandle handle;
    DWORD id = 0;
};

// Starts a program with a command line of quoted arguments; its standard
// handles lead nowhere, so it never holds the test runner's output.
Process Launch(const std::string& exePath, const std::vector<std::string>& arguments);
// The exit code, or STILL_ACTIVE when the process did not end in time.
DWORD WaitForExit(const Process& process, DWORD timeoutMs);

// The first visible or hidden top-level window whose caption begins with
// the prefix (of the given process when processId is not 0).
HWND FindTopWindow(const std::string& captionPrefix, DWORD processId = 0);
HWND WaitForTopWindow(const std::string& captionPrefix, DWORD timeoutMs, DWORD processId = 0);
// Waits until the condition holds; false when the time ran out.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > end) return false;
        Sleep(20);
    }
    return true;
}

std::string WindowText(HWND window);
HWND FindChildByText(HWND parent, const std::string& className, const std::string& text);
HWND FindChildByClass(HWND parent, const std::string& className);
// The same, waited for: a window is found by its caption as soon as it is
// made, before a dialog has made its controls.
HWND WaitForChildByClass(HWND parent, const std::string& className, DWORD timeoutMs = 5000);
bool ClickButton(HWND parent, const std::string& caption);
void InvokeCommand(HWND window, int commandId);

// Texts held by another process's controls.
int ListViewRowCount(HWND listView);
// The first row whose cell in the column holds exactly this text, or -1.
int ListViewFindRow(HWND listView, int column, const std::string& text);
// Selects exactly the given row of another process's list view.
void SelectListViewRow(HWND listView, int row);
std::string ListViewCellText(HWND listView, int row, int column);
std::string StatusBarText(HWND statusBar, int part);
// The main window of the program's process once its first scan has filled
// the status bar; null when that did not happen in time.
HWND WaitForFirstScan(DWORD processId, DWORD timeoutMs = 30000);

// A program started and through its first scan; `window` is null when it
// did not get there in time.
struct Running {
    Process process;
    HWND window = nullptr;
};
Running StartThroughFirstScan(const std::string& exePath);
// Closes its main window; the exit code, or STILL_ACTIVE after 20 s.
DWORD Stop(Running& running);
// The warning's three fields (name, command, location), or empty when none
// came within 10 s; the warning is then answered with the button.
std::vector<std::string> AnswerWarning(const Running& running, const char* button);

}  // namespace pellaro::driver
