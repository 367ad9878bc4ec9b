// The list editor and the About dialog, driven in process from a second
// thread while they are open.
#include <gtest/gtest.h>

#include <functional>

#include "MainDlgFixture.h"
#include "actions/FileUtils_win.h"
#include "app/AppInfo.h"
#include "lists/U_EditorDlg.h"
#include "resource.h"
#include "ui/U_about.h"
#include "win32/OrdinalCompare.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

// Runs `act` on the dialog with this caption once it is up, from a second
// thread; `act` closes it.
std::thread WhileOpen(const wchar_t* caption, std::function<void(HWND)> act) {
    // The lambda copies `act` into the thread, but `caption` is a raw pointer, so it must outlive
    // the thread; every caller passes a string literal.
    return std::thread([caption, act] {
        HWND dialog = nullptr;
        // Polls every 20 ms for up to 500 tries, about ten seconds. The Sleep sits in the
        // increment, so it is skipped once the window is found. If no window with this exact
        // caption appears, the thread returns without calling `act`, and nothing closes the
        // dialog.
        for (int i = 0; i < 500 && !dialog; ++i, Sleep(20)) dialog = FindWindowW(nullptr, caption);
        if (!dialog) return;
        Sleep(100);  // its set-up done
        act(dialog);
    });
}

// Counts the rows the list view shows, which is not the number of lines in the list behind it: a
// line the editor hides adds no row.
int Rows(HWND dialog) {
    return static_cast<int>(
        SendMessageW(GetDlgItem(dialog, IDC_EDITOR_LST), LVM_GETITEMCOUNT, 0, 0));
}

// Only sets the selected bit on each named row and never clears one, so rows already selected stay
// selected.
void Select(HWND dialog, std::initializer_list<int> rows) {
    HWND list = GetDlgItem(dialog, IDC_EDITOR_LST);
    for (const int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

// SendMessageW to a window owned by another thread waits until that thread has handled the click.
// A row count read right after therefore already reflects it.
void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace

TEST(ListEditor, RemoveDeletesTheFirstCopyOfEachSelectedRow) {
    OrdinalTextComparer comparer;
    EntryLineList list(comparer);
    // Six lines: two that differ only in letter case, one with a fourth field, and one with an
    // empty command. That gives 5 rows, then 4 after "Dup" goes, 2 after "A" and "B", and still 2
    // because "Four" is refused.
    for (const char* line :
         {"HKCU:Run\tDup\tC:\\d.exe", "HKCU:Run\tA\tC:\\a.exe", "HKCU:Run\tdup\tc:\\D.exe",
          "HKCU:Run\tB\tC:\\b.exe", "HKCU:Run\tFour\tC:\\f.exe\textra", "HKCU:Run\tNoCommand\t"}) {
        list.Add(line);
    }
    // Written on the user thread and read only after join, which orders the writes before the
    // reads.
    int shown = 0, afterFirst = 0, afterSecond = 0, afterFour = 0;
    std::string caption;
    std::thread user = WhileOpen(L"White List Editor", [&](HWND dialog) {
        wchar_t text[64] = {};
        GetWindowTextW(dialog, text, 64);
        caption = Narrow(text);
        shown = Rows(dialog);
        Select(dialog, {0});  // one of the two copies of "Dup"
        Click(dialog, IDC_EDITOR_REMOVE_BTN);
        afterFirst = Rows(dialog);
        Select(dialog, {0, 2});  // "A" and "B" now
        Click(dialog, IDC_EDITOR_REMOVE_BTN);
        afterSecond = Rows(dialog);
        Select(dialog, {1});  // the line with four fields
        Click(dialog, IDC_EDITOR_REMOVE_BTN);
        afterFour = Rows(dialog);
        Click(dialog, IDCANCEL);
    });
    TEditorDlg editor;
    // Execute runs the dialog modally on this thread and returns the id of the button that closed
    // it; its message loop is what handles the other thread's clicks.
    EXPECT_EQ(editor.Execute(GetModuleHandleW(nullptr), nullptr, "White List Editor", list),
              IDCANCEL);
    user.join();
    EXPECT_EQ(caption, "White List Editor");
    EXPECT_EQ(shown, 5) << "a line without a command is not shown";
    EXPECT_EQ(afterFirst, 4);
    EXPECT_EQ(afterSecond, 2);
    EXPECT_EQ(afterFour, 2) << "a line shown with three of its four fields is not removable";
    // Lines() holds the lines behind the rows in their order, including the hidden "NoCommand"
    // line and the second "dup" copy.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"HKCU:Run\tdup\tc:\\D.exe",
                                                      "HKCU:Run\tFour\tC:\\f.exe\textra",
                                                      "HKCU:Run\tNoCommand\t"}));
}

// An administrator's lines follow the user's, marked, and no button takes
// them; a list the policy locks cannot be changed at all.
TEST(ListEditor, APolicysLinesAreShownMarkedAndNeverRemoved) {
    OrdinalTextComparer comparer;
    EntryLineList list(comparer);
    list.Add("HKCU:Run\tMine\tC:\\mine.exe");
    // The policy's lines are passed apart from the user's list, so Clear and Remove act on `list`
    // alone and the policy row survives both.
    const std::vector<std::string> policy = {"HKLM:Run\tAgent\t*"};
    int shown = 0, afterRemove = 0, afterClear = 0;
    std::wstring marked;
    std::thread user = WhileOpen(L"White List Editor", [&](HWND dialog) {
        shown = Rows(dialog);
        wchar_t text[128] = {};
        // Row 1, column 1 is the name cell of the policy's row, which follows the user's single
        // row.
        ListView_GetItemText(GetDlgItem(dialog, IDC_EDITOR_LST), 1, 1, text, 128);
        marked = text;
        Select(dialog, {0, 1});
        Click(dialog, IDC_EDITOR_REMOVE_BTN);
        afterRemove = Rows(dialog);
        Click(dialog, IDC_EDITOR_CLEAR_BTN);
        afterClear = Rows(dialog);
        Click(dialog, IDCANCEL);
    });
    TEditorDlg editor;
    editor.Execute(GetModuleHandleW(nullptr), nullptr, "White List Editor", list, policy);
    user.join();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(marked, L"Agent   [policy]");
    EXPECT_EQ(afterRemove, 1) << "the policy's row stays";
    EXPECT_EQ(afterClear, 1);
    EXPECT_TRUE(list.Lines().empty());

    // Clear emptied the list, so the user's line is added again; the same editor object is then
    // opened a second time.
    list.Add("HKCU:Run\tMine\tC:\\mine.exe");
    bool removeEnabled = true, clearEnabled = true;
    int afterLockedRemove = 0;
    // With the final `true` argument the caption gains a suffix. WhileOpen matches the whole
    // caption, so without that suffix the helper would find nothing and close nothing.
    user = WhileOpen(L"White List Editor (locked by your administrator)", [&](HWND dialog) {
        removeEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_EDITOR_REMOVE_BTN));
        clearEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_EDITOR_CLEAR_BTN));
        Select(dialog, {0});
        // Sent straight to the dialog, the command reaches its handler even with the button
        // disabled. The row count then shows that the handler refuses too, not just the button.
        SendMessageW(dialog, WM_COMMAND, IDC_EDITOR_REMOVE_BTN, 0);  // as a keyboard might
        afterLockedRemove = Rows(dialog);
        Click(dialog, IDCANCEL);
    });
    editor.Execute(GetModuleHandleW(nullptr), nullptr, "White List Editor", list, policy, true);
    user.join();
    EXPECT_FALSE(removeEnabled);
    EXPECT_FALSE(clearEnabled);
    // Both the user's row and the policy's row remain.
    EXPECT_EQ(afterLockedRemove, 2);
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(MainDlgTest, ClearThenCloseLeavesAnEmptyListFileAndLogsTheCount) {
    Open({});
    dlg_->AppEvtActivate();
    dlg_->BlackList()->Add("HKCU:Run\tX\tC:\\x.exe");
    // An empty command hides this line from the editor, yet Clear is expected to remove it as
    // well.
    dlg_->BlackList()->Add("HKCU:Run\tHidden\t");
    std::thread user = WhileOpen(L"Black List Editor", [](HWND dialog) {
        Click(dialog, IDC_EDITOR_CLEAR_BTN);
        // Closed with WM_CLOSE rather than a button, and the cleared list is still expected to be
        // kept and written to disk.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    // Runs the menu command on this thread; the editor opens modally, so this returns only after
    // the user thread has closed it.
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_BLACKLIST, 0);
    user.join();
    EXPECT_EQ(dlg_->BlackList()->Count(), 0u) << "lines not shown go too";
    // Starts non-empty, so the empty-file check fails if the read leaves it untouched.
    std::string bytes = "unread";
    ReadFileBytes(dlg_->DataFolder() + "black.lst", bytes);
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(dlg_->Log()->Lines().front().ends_with("\tBlack list : 0 items"));
}

TEST(AboutDialog, TextsComeFromTheTextStorageAtEveryOpening) {
    TAboutDlg about({kAppTitle, FileVersionText(test::PellaroExe()), "", "", ""});
    // The same dialog object is opened twice, so the texts are checked on each opening; layout is
    // checked on the first only.
    for (int opening = 0; opening < 2; ++opening) {
        std::string name, version;
        std::thread user = WhileOpen(L"About Pellaro", [&](HWND dialog) {
            wchar_t text[128] = {};
            GetDlgItemTextW(dialog, IDC_ABOUT_APPNAME_LBL, text, 128);
            name = Narrow(text);
            GetDlgItemTextW(dialog, IDC_ABOUT_VERSION_LBL, text, 128);
            version = Narrow(text);
            if (opening == 0) {
                RECT client = {};
                GetClientRect(dialog, &client);
                RECT banner = {};
                GetWindowRect(GetDlgItem(dialog, IDC_ABOUT_BANNER), &banner);
                // A null source maps the banner's screen corners, read as two POINTs of the RECT,
                // into the dialog's client coordinates.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&banner), 2);
                const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
                EXPECT_EQ(client.right, 389) << "pixels, whatever the dialog font";
                EXPECT_EQ(client.bottom, 285);
                EXPECT_EQ(banner.left, 0);
                EXPECT_EQ(banner.top, 0);
                // One pixel short of the client width of 389.
                EXPECT_EQ(banner.right, 388) << "the banner spans the top";
                EXPECT_EQ(banner.bottom, 96);
                EXPECT_TRUE(style & WS_MINIMIZEBOX);
                EXPECT_FALSE(style & WS_MAXIMIZEBOX);
                EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), 0) << "its own icon";
            }
            Click(dialog, IDOK);
        });
        EXPECT_EQ(about.Execute(GetModuleHandleW(nullptr), nullptr), IDOK);
        user.join();
        EXPECT_EQ(name, "Application Name : Pellaro") << "capital N, from the text storage";
        EXPECT_EQ(version, "Version : 1.0.0.1") << "all four parts";
    }
}

TEST_F(MainDlgTest, AnExportThatCannotBeWrittenIsReportedAndNotOpened) {
    Open({});
    dlg_->AppEvtActivate();
    // A folder where the file would go: the file cannot replace it.
    const std::string blocked = dlg_->DataFolder() + "export.csv";
    // A folder already sitting at the export path makes writing the file there fail.
    ASSERT_TRUE(CreateDirectoryW(Widen(blocked).c_str(), nullptr));
    test::DialogAnswerer report(L"Error", IDOK);
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_EXPORT_CSV, 0);
    report.Stop();
    // Removed before the checks so the data folder is left as it was, whatever they find.
    RemoveDirectoryW(Widen(blocked).c_str());
    EXPECT_EQ(report.Answered(), 1) << "the general error report";
    EXPECT_FALSE(WideFileExists(blocked + ".tmp")) << "no half-written file left behind";
}
