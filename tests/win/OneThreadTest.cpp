// The main window on its one thread: what reaches it while one of its own
// dialogs or message boxes runs a nested loop.
#include <gtest/gtest.h>

#include <functional>

#include "CloseProgram.h"
#include "LoopbackServer.h"
#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "app/Settings_win.h"
#include "lists/ListFile.h"
#include "resource.h"

using namespace pellaro;
using test::CloseBy;
using test::CloseProgram;
using test::FindOwnWindow;
using test::MainDlgTest;
using test::PumpUntil;
using test::WaitForOwnWindow;

namespace {

class OneThreadTest : public MainDlgTest {
protected:
    void SetUp() override {
        for (const char* file : {"white.lst", "black.lst", "Pellaro.log"}) {
            DeleteFileW(Widen(test::DataFolder() + file).c_str());
        }
    }
    void TearDown() override {
        MainDlgTest::TearDown();
        for (const char* file : {"white.lst", "black.lst"}) {
            DeleteFileW(Widen(test::DataFolder() + file).c_str());
        }
    }
    void StartWithWhiteList(const std::string& whiteList) {
        test::MakeDataFolder();
        if (!whiteList.empty()) WriteFileAtomically(test::DataFolder() + "white.lst", whiteList);
        Open({});
        dlg_->AppEvtActivate();
    }
    test::InstalledMark installed_;  // the lists and the log outlive the run
};

struct NestedLoopCase {
    const char* what;
    std::wstring caption;
    // Brings the loop up on this thread; returns when it has ended.
    std::function<void(OneThreadTest&, TMainDlg&)> open;
    // Done inside the loop, from the test's second thread, before closing.
    std::function<void(HWND)> inside;
    CloseBy how;
};

}  // namespace

// Whatever loop is open, a close ends it and then the program: the window
// goes, the loop's quit code is 0, an edit made in the editor is saved, and
// the log is saved whole.
TEST_F(OneThreadTest, ClosingWhileANestedLoopIsOpenEndsItAndThenTheProgram) {
    test::LoopbackServer newer(
        [](const std::string&, int) { return test::LoopbackServer::Reply("200 OK", "9.0"); });
    test::LoopbackServer same(
        [](const std::string&, int) { return test::LoopbackServer::Reply("200 OK", "1.0.0.1"); });
    const auto command = [](int id) {
        return
            [id](OneThreadTest&, TMainDlg& dlg) { SendMessageW(dlg.Handle(), WM_COMMAND, id, 0); };
    };
    const auto removeFirstRow = [](HWND editor) {
        HWND list = GetDlgItem(editor, IDC_EDITOR_LST);
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
        SendMessageW(GetDlgItem(editor, IDC_EDITOR_REMOVE_BTN), BM_CLICK, 0, 0);
    };
    const NestedLoopCase cases[] = {
        {"warning", L"New entry detected !",
         [](OneThreadTest&, TMainDlg& dlg) {
             test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Close Warn",
                                        "C:\\w.exe");
             dlg.ScanEntries();
         },
         nullptr, CloseBy::kTrayQuit},
        {"editor after an edit", L"White List Editor", command(IDM_WHITELIST), removeFirstRow,
         CloseBy::kCloseMessage},
        {"editor after an edit, logging off", L"White List Editor", command(IDM_WHITELIST),
         removeFirstRow, CloseBy::kLogoff},
        {"refusal box", L"Pellaro",
         [](OneThreadTest&, TMainDlg& dlg) {
             dlg.AddToBlackList(TSuEntry{"HKCU:Run", "Pellaro", "C:\\elsewhere\\Pellaro.exe"});
         },
         nullptr, CloseBy::kCloseMessage},
        {"update question", L"Question",
         command(IDM_CHECKUPDATE),  // the box comes as the test pumps
         nullptr, CloseBy::kTrayQuit},
        {"up-to-date box", L"Pellaro",
         command(IDM_CHECKUPDATE),  // the box comes as the test pumps
         nullptr, CloseBy::kLogoff},
        {"About", L"About Pellaro", command(IDM_ABOUT), nullptr, CloseBy::kCloseMessage},
        {"settings", L"Settings", command(IDM_SETTINGS), nullptr, CloseBy::kLogoff},
        {"removed entries", L"Removed Entries", command(IDM_REMOVED), nullptr,
         CloseBy::kCloseMessage},
    };
    for (const NestedLoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        updateCheckAddress_ = (std::string(c.what) == "update question" ? newer : same)
                                  .Address("/rivu/check.php?uid=0");
        StartWithWhiteList("HKCU:Run\tKept\tC:\\k.exe\r\nHKCU:Run\tGone\tC:\\g.exe\r\n");
        const std::string logFile = dlg_->Log()->FileName();
        HWND window = dlg_->Handle();
        std::thread user([&] {
            HWND loop = WaitForOwnWindow(c.caption);
            if (!loop) return;
            Sleep(100);  // its set-up done
            if (c.inside) c.inside(loop);
            CloseProgram(window, c.how);
        });
        c.open(*this, *dlg_);
        const int quitCode = PumpUntil([&] { return !dlg_->Handle(); }, 20000);
        user.join();
        EXPECT_EQ(dlg_->Handle(), nullptr) << "the program closed";
        EXPECT_EQ(quitCode, 0);
        EXPECT_EQ(FindOwnWindow(c.caption), nullptr) << "the loop ended";
        const std::string log = test::FileText(logFile);
        EXPECT_TRUE(log.ends_with("\tStarting\r\n")) << log;
        const std::string white = test::FileText(test::DataFolder() + "white.lst");
        if (c.inside) {
            EXPECT_EQ(white, "HKCU:Run\tGone\tC:\\g.exe\r\n") << "the edit is kept";
        } else if (!white.empty()) {
            EXPECT_EQ(white, "HKCU:Run\tKept\tC:\\k.exe\r\nHKCU:Run\tGone\tC:\\g.exe\r\n");
        }
        dlg_.reset();
        TearDown();
    }
}

// The first-run settings dialog opens inside start-up; a close ends both.
TEST_F(OneThreadTest, ClosingDuringTheFirstRunSettingsEndsStartUpToo) {
    DeleteProgramPathValue("Pellaro");
    DeleteFileW(Widen(program_.SettingsIni()).c_str());
    Open({});
    HWND window = dlg_->Handle();
    std::thread user([&] {
        if (WaitForOwnWindow(L"Settings")) CloseProgram(window, CloseBy::kCloseMessage);
    });
    dlg_->AppEvtActivate();
    const int quitCode = PumpUntil([&] { return !dlg_->Handle(); }, 20000);
    user.join();
    EXPECT_EQ(dlg_->Handle(), nullptr);
    EXPECT_EQ(quitCode, 0);
    EXPECT_FALSE(dlg_->ScanTimerEnabled()) << "no scan loop after a close";
    EXPECT_TRUE(test::FileText(dlg_->Log()->FileName()).ends_with("\tStarting\r\n"));
}

// The refusal box runs its own loop for longer than two scan periods, and
// the Run key changes meanwhile; the command acts on exactly the rows that
// were selected.
TEST_F(OneThreadTest, MultiRowBlackListActsOnTheSelectedEntriesOnly) {
    StartWithWhiteList("");
    test::TemporaryValue a(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Multi A", "C:\\a.exe");
    test::TemporaryValue own(HKEY_CURRENT_USER, test::kRunPath, 0, "Pellaro", "C:\\x\\Pellaro.exe");
    test::TemporaryValue c(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Multi C", "C:\\c.exe");
    test::TemporaryValue d(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Multi D", "C:\\d.exe");
    {
        test::DialogAnswerer warnings(L"New entry detected !", 0);
        dlg_->ScanEntries();
    }
    const EntryListView& list = dlg_->EntryList();
    test::SelectOnly(list, {test::RowOf(list, "PT Multi A"), test::RowOf(list, "Pellaro"),
                            test::RowOf(list, "PT Multi C")});
    std::unique_ptr<test::TemporaryValue> early;
    std::thread user([&] {
        HWND box = WaitForOwnWindow(L"Pellaro");
        if (!box) return;
        // New values sort before ours and would shift every row.
        early = std::make_unique<test::TemporaryValue>(HKEY_CURRENT_USER, test::kRunPath, 0,
                                                       "PT Multi 0", "C:\\0.exe");
        Sleep(4500);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    test::DialogAnswerer laterWarnings(L"New entry detected !", 0);
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_BLACK_BTN, 0);
    user.join();
    laterWarnings.Stop();

    std::vector<std::string> black = dlg_->BlackList()->Lines();
    EXPECT_EQ(black, (std::vector<std::string>{"HKCU:Run\tPT Multi A\tC:\\a.exe",
                                               "HKCU:Run\tPT Multi C\tC:\\c.exe"}));
    EXPECT_FALSE(test::UserRunValueExists("PT Multi A"));
    EXPECT_FALSE(test::UserRunValueExists("Pellaro")) << "refused, but removed";
    EXPECT_FALSE(test::UserRunValueExists("PT Multi C"));
    EXPECT_TRUE(test::UserRunValueExists("PT Multi D")) << "not selected: untouched";
    EXPECT_TRUE(test::UserRunValueExists("PT Multi 0")) << "not selected: untouched";
    early.reset();
}

// A program that writes its value straight back, before the next scan reads
// the key, meets the black list or the warning again.
TEST_F(OneThreadTest, AValueWrittenStraightBackIsJudgedAgain) {
    StartWithWhiteList("");
    test::TemporaryValue listed(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Back Black", "C:\\b.exe");
    test::TemporaryValue removed(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Back User", "C:\\u.exe");
    {
        test::DialogAnswerer warnings(L"New entry detected !", 0);
        dlg_->ScanEntries();
    }
    const EntryListView& list = dlg_->EntryList();
    // Black-listed, and removed by the user.
    test::SelectOnly(list, {test::RowOf(list, "PT Back Black")});
    dlg_->black_btnClick();
    test::SelectOnly(list, {test::RowOf(list, "PT Back User")});
    dlg_->remove_btnClick();
    EXPECT_FALSE(test::UserRunValueExists("PT Back Black"));
    EXPECT_FALSE(test::UserRunValueExists("PT Back User"));

    // Both come back before any scan reads the key.
    test::TemporaryValue listedAgain(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Back Black",
                                     "C:\\b.exe");
    test::TemporaryValue removedAgain(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Back User",
                                      "C:\\u.exe");
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    dlg_->ScanEntries();
    warnings.Stop();
    EXPECT_FALSE(test::UserRunValueExists("PT Back Black")) << "removed again by the black list";
    ASSERT_EQ(warnings.Answered(), 1) << "the user's removal is asked about again";
    EXPECT_NE(warnings.Seen()[0].find(L"PT Back User"), std::wstring::npos);
    // The newest lines first: the warning (with who made its program), then
    // the black list's removal.
    EXPECT_EQ(dlg_->Log()->Lines()[2].substr(dlg_->Log()->Lines()[2].rfind('\t') + 1),
              "Auto remove : PT Back Black [C:\\b.exe]")
        << ::testing::PrintToString(dlg_->Log()->Lines());
}

// The editor on 10,000 lines: remove all, then half of a fresh list; and a
// move of 10,000 rows from the black list to the white list, saved once.
TEST_F(OneThreadTest, BigListsInTheEditorAndInAMoveBetweenLists) {
    std::string lines;
    for (int i = 0; i < 10000; ++i) {
        lines +=
            "HKCU:Run\tBig " + std::to_string(i) + "\tC:\\big\\" + std::to_string(i) + ".exe\r\n";
    }
    StartWithWhiteList(lines);
    ASSERT_EQ(dlg_->WhiteList()->Count(), 10000u);
    const auto editWhiteList = [&](const std::function<void(HWND)> act) {
        std::thread user([&] {
            HWND editor = WaitForOwnWindow(L"White List Editor", 60000);
            if (!editor) return;
            act(editor);
            PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
        });
        SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_WHITELIST, 0);
        user.join();
    };
    const auto selectRows = [](HWND editor, int step) {
        HWND list = GetDlgItem(editor, IDC_EDITOR_LST);
        const int count = ListView_GetItemCount(list);
        if (step == 1) ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        for (int row = 0; step > 1 && row < count; row += step) {
            ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
        }
        SendMessageW(GetDlgItem(editor, IDC_EDITOR_REMOVE_BTN), BM_CLICK, 0, 0);
    };
    editWhiteList([&](HWND editor) { selectRows(editor, 2); });
    EXPECT_EQ(dlg_->WhiteList()->Count(), 5000u);
    EXPECT_EQ(dlg_->WhiteList()->Lines().front(), "HKCU:Run\tBig 1\tC:\\big\\1.exe");
    EXPECT_EQ(ParseListText(test::FileText(test::DataFolder() + "white.lst")),
              dlg_->WhiteList()->Lines());
    editWhiteList([&](HWND editor) { selectRows(editor, 1); });
    EXPECT_EQ(dlg_->WhiteList()->Count(), 0u);

    dlg_->BlackList()->Assign(ParseListText(lines));
    dlg_->AddToWhiteList(RowsOf(dlg_->BlackList()->Lines()));
    EXPECT_EQ(dlg_->BlackList()->Count(), 0u);
    EXPECT_EQ(dlg_->WhiteList()->Count(), 10000u);
    EXPECT_EQ(test::FileText(test::DataFolder() + "white.lst"), lines);
    EXPECT_EQ(test::FileText(test::DataFolder() + "black.lst"), "");
}
