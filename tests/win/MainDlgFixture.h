// The main window in process: opened with the built program's path and a
// class name of the tests' own, closed after each test.
#pragma once

#include "TestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/U_MainDlg.h"

namespace pellaro::test {

inline std::string MenuText(HMENU menu, UINT item, UINT flag) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, item, text, 128, flag);
    return Narrow(text);
}

inline std::string Text(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return Narrow(text);
}

inline RECT ChildRect(HWND parent, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;  // the closed window's own
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps this thread's messages until the condition holds or time runs out;
// the quit code when a WM_QUIT came, else -1.
inline int PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    int quitCode = -1;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    MSG message;
    while (!done() && GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        quitCode = static_cast<int>(message.wParam);
    }
    return quitCode;
}

// The row of the main list that shows the entry of this name, or -1.
inline int RowOf(const EntryListView& list, const std::string& name) {
    for (int row = 0; row < list.RowCount(); ++row) {
        if (list.ItemToEntry(row).Name == name) return row;
    }
    return -1;
}

inline void SelectOnly(const EntryListView& list, const std::vector<int>& rows) {
    ListView_SetItemState(list.Handle(), -1, 0, LVIS_SELECTED);
    for (const int row : rows)
        ListView_SetItemState(list.Handle(), row, LVIS_SELECTED, LVIS_SELECTED);
}

class MainDlgTest : public ::testing::Test {
protected:
    // A portable copy with its "settings.ini", so no first-run dialog.
    void Open(std::vector<std::string> arguments) {
        MainDlgOptions options{program_.Path(), std::move(arguments), L"PellaroTest.Main"};
        options.updateCheckAddress = updateCheckAddress_;
        options.checkForUpdateAtStart = false;
        options.shellNotify = shellNotify_;
        options.pollScans = pollScans_;
        dlg_ = std::make_unique<TMainDlg>(std::move(options));
        ASSERT_TRUE(dlg_->Create(GetModuleHandleW(nullptr)));
    }
    void TearDown() override {
        if (dlg_ && dlg_->Handle()) SendMessageW(dlg_->Handle(), WM_CLOSE, 0, 0);
        DrainMessages();
    }
    ProgramCopy program_{"in-process", true};
    std::string updateCheckAddress_ = "http://127.0.0.1:9/rivu/check.php?uid=0";
    ShellNotify shellNotify_;  // the real shell unless a test sets one
    bool pollScans_ = true;
    std::unique_ptr<TMainDlg> dlg_;
};

}  // namespace pellaro::test
