// Messages and questions that wait for their answer in windows of their
// own: the scans go on beside them, an answer acts once, and a close
// closes them unanswered.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LoopbackServer.h"
#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "resource.h"
#include "ui/OpenMessage_win.h"

using namespace pellaro;
using test::FindOwnWindow;
using test::MainDlgTest;

namespace {

std::wstring ItemText(HWND window, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(window, id, text, 512);
    return text;
}

bool Shown(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }

}  // namespace

// Shown again while open, a question takes the lines it lacks in the same
// window; only "Yes" acts, once; "No", the close box, Escape and a close of
// the program's act not at all.
TEST(OpenMessage, OneWindowTakesNewLinesAndOnlyYesActs) {
    int yes = 0;
    OpenMessage question;
    const auto show = [&](const std::vector<std::string>& lines) {
        question.Show(OpenMessage::Kind::kQuestion, "Only these:", lines, "Again?", [&] { ++yes; });
    };
    show({"a", "b"});
    HWND window = FindOwnWindow(L"Question");
    ASSERT_NE(window, nullptr);
    show({"b", "c"});
    EXPECT_EQ(FindOwnWindow(L"Question"), window) << "the same window";
    EXPECT_EQ(ItemText(window, IDC_OPEN_MESSAGE_TXT), L"Only these:\r\na\r\nb\r\nc\r\n\r\nAgain?");
    EXPECT_TRUE(Shown(window, IDYES) && Shown(window, IDNO) && !Shown(window, IDOK));
    RECT label, yesButton;
    GetWindowRect(GetDlgItem(window, IDC_OPEN_MESSAGE_TXT), &label);
    GetWindowRect(GetDlgItem(window, IDYES), &yesButton);
    EXPECT_GE(label.bottom - label.top, 6 * 12) << "six lines, not the template's two";
    EXPECT_LE(label.bottom, yesButton.top) << "the buttons below the text";
    SendMessageW(window, WM_COMMAND, IDYES, 0);
    EXPECT_FALSE(question.IsOpen());
    EXPECT_EQ(yes, 1);

    const struct {
        const char* how;
        std::function<void(HWND)> answer;
    } noAnswers[] = {
        {"No", [](HWND w) { SendMessageW(w, WM_COMMAND, IDNO, 0); }},
        {"the close box", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }},
        {"Escape",
         [&](HWND w) {
             MSG key = {};
             key.hwnd = GetDlgItem(w, IDYES);
             key.message = WM_KEYDOWN;
             key.wParam = VK_ESCAPE;
             EXPECT_TRUE(question.PreTranslate(key));
         }},
        {"a close of the program", [&](HWND) { question.Close(); }},
    };
    for (const auto& [how, answer] : noAnswers) {
        show({"d"});
        HWND open = FindOwnWindow(L"Question");
        ASSERT_NE(open, nullptr) << how;
        answer(open);
        test::DrainMessages();
        EXPECT_FALSE(question.IsOpen()) << how;
        EXPECT_EQ(FindOwnWindow(L"Question"), nullptr) << how;
        EXPECT_EQ(yes, 1) << how;
    }
}

// An error is told with "OK" alone.
TEST(OpenMessage, AnErrorHasOkAlone) {
    OpenMessage error;
    error.Show(OpenMessage::Kind::kError, "Not removed (see the log for why):", {"HKCU:Run\tx"});
    HWND window = FindOwnWindow(L"Error");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Shown(window, IDOK) && !Shown(window, IDYES) && !Shown(window, IDNO));
    SendMessageW(window, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(error.IsOpen());
}

// The question of a newer version, left unanswered (as at a start in the
// tray that nobody sees), holds no scan: a black-listed value written
// meanwhile is removed and a new one is warned about while it stays open.
// (As a message box it held every scan until it was answered.)
TEST_F(MainDlgTest, ANewVersionQuestionLeftOpenHoldsNoScan) {
    test::LoopbackServer newer(
        [](const std::string&, int) { return test::LoopbackServer::Reply("200 OK", "9.0.0.0"); });
    updateCheckAddress_ = newer.Address("/rivu/check.php?uid=0");
    Open({});
    dlg_->AppEvtActivate();
    dlg_->BlackList()->Add("HKCU:Run\tPT Open Black\tC:\\black.exe");
    std::atomic<bool> done = false, removedMeanwhile = false, warnedMeanwhile = false;
    std::thread user([&] {
        HWND question = test::WaitForOwnWindow(L"Question");
        if (question) {
            test::TemporaryValue black(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Open Black",
                                       "C:\\black.exe");
            for (int i = 0; i < 250 && test::UserRunValueExists("PT Open Black"); ++i) Sleep(20);
            removedMeanwhile =
                !test::UserRunValueExists("PT Open Black") && IsWindowVisible(question);
            test::TemporaryValue unknown(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Open New",
                                         "C:\\new.exe");
            HWND warning = test::WaitForOwnWindow(L"New entry detected !", 5000);
            warnedMeanwhile = warning && IsWindowVisible(question);
            if (warning) PostMessageW(warning, WM_CLOSE, 0, 0);
            PostMessageW(question, WM_COMMAND, IDNO, 0);
        }
        done = true;
    });
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CHECKUPDATE, 0);
    test::PumpUntil([&] { return done.load(); }, 30000);
    user.join();
    test::PumpUntil([] { return !FindOwnWindow(L"Question"); }, 2000);
    EXPECT_TRUE(removedMeanwhile) << "the black list acted with the question open";
    EXPECT_TRUE(warnedMeanwhile) << "a new entry was warned about with the question open";
    EXPECT_EQ(FindOwnWindow(L"Question"), nullptr) << "answered";
}

// A "Remove" that found nothing to remove (the value deleted behind the
// list's back) is told in a window of its own, and the scans go on while
// it stays open: a new entry is warned about meanwhile.
TEST_F(MainDlgTest, ARemovalThatRemovedNothingIsToldWithoutHoldingTheScans) {
    test::TemporaryValue gone(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Gone Meanwhile",
                              "C:\\gone.exe");
    Open({});
    dlg_->AppEvtActivate();
    test::SelectOnly(dlg_->EntryList(), {test::RowOf(dlg_->EntryList(), "PT Gone Meanwhile")});
    gone.Remove();
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_REMOVE_BTN, 0);
    HWND report = FindOwnWindow(L"Error");
    ASSERT_NE(report, nullptr) << "told at once, with the command unwound";
    EXPECT_NE(ItemText(report, IDC_OPEN_MESSAGE_TXT).find(L"PT Gone Meanwhile"),
              std::wstring::npos);

    test::DialogAnswerer warnings(L"New entry detected !", 0);
    test::TemporaryValue later(HKEY_CURRENT_USER, test::kRunPath, 0, "PT After Report",
                               "C:\\after.exe");
    test::PumpUntil([&] { return warnings.Answered() > 0; }, 5000);
    warnings.Stop();
    EXPECT_EQ(warnings.Answered(), 1) << "warned about with the report open";
    EXPECT_EQ(FindOwnWindow(L"Error"), report) << "still open";
    SendMessageW(report, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(FindOwnWindow(L"Error"), nullptr);
}
