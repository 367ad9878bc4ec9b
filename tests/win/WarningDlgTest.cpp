/*
 * Drives the warning dialog through its public calls while a DialogAnswerer or a helper thread
 * plays the user, then checks what reached the actions object. RecordingActions stands in for the
 * white list, black list and removal calls, logging each as a verb plus the entry's line, and can
 * throw to mimic a failed list save. The standalone tests build a TWarningDlg, set Entry and call
 * ShowWarning, which blocks until the box closes, and the answerer is stopped before its recorded
 * texts are read. The fixture tests reach the dialog through the main window's scan instead, with
 * real Run values in the registry.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "monitor/U_WarningDlg.h"
#include "resource.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

// Test double for WarningActions: every override goes through Record, so the three buttons differ
// only in the verb that gets logged.
class RecordingActions : public WarningActions {
public:
    void AddToWhiteList(const TSuEntry& entry) override { Record("white", entry); }
    void AddToBlackList(const TSuEntry& entry) override { Record("black", entry); }
    void RemoveWarnedEntry(const TSuEntry& entry) override { Record("remove", entry); }
    // One string per successful call, made of the verb, a space and EntryToLine of the entry; a
    // call that throws adds nothing.
    std::vector<std::string> calls;
    int failures = 0;  // the next calls that raise, as a list save that fails

private:
    // Failures are checked before recording, so with failures = 1 the first call throws and leaves
    // calls empty, and the second call records normally; the save-failure test depends on exactly
    // this order.
    void Record(const std::string& what, const TSuEntry& entry) {
        if (failures > 0) {
            --failures;
            throw std::runtime_error("Unable to save white.lst: Access denied");
        }
        calls.push_back(what + " " + EntryToLine(entry));
    }
};

const TSuEntry kEntry{"HKCU:Run", "PT Tool", "C:\\Tools\\t.exe -q"};

}  // namespace

// Each button gets a fresh recorder and dialog, so calls from one case cannot leak into the next
// case's expectation.
TEST(WarningDialog, EachButtonActsOnTheEntryAndCloses) {
    const struct {
        int button;
        const char* call;
    } cases[] = {{IDC_WARN_WHITE_BTN, "white"},
                 {IDC_WARN_BLACK_BTN, "black"},
                 {IDC_WARN_REMOVE_BTN, "remove"}};
    for (const auto& c : cases) {
        RecordingActions actions;
        TWarningDlg dlg(actions);
        dlg.Entry = kEntry;
        // Plays the user for the box with this caption, answering with c.button.
        test::DialogAnswerer user(L"New entry detected !", c.button);
        // ShowWarning blocks until the box closes, and each of the three action buttons is
        // expected to end it with IDOK.
        EXPECT_EQ(dlg.ShowWarning(GetModuleHandleW(nullptr), nullptr), IDOK);
        user.Stop();
        EXPECT_EQ(actions.calls,
                  std::vector<std::string>{std::string(c.call) + " " + EntryToLine(kEntry)});
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0], L"PT Tool|C:\\Tools\\t.exe -q|HKCU:Run|Checking...|")
            << "name, command and type, in tab order; who made it not known yet";
    }
}

// "C:\...\Acme Tool\tool.exe -q" unquoted starts "C:\...\Acme.exe" when
// that file exists: the warning names the program that really starts.
TEST(WarningDialog, NamesAPlantedProgramThatWindowsWouldStartInstead) {
    // The folder name holds a space, so an unquoted command that uses it can split at that space.
    test::ScratchFolder scratch("planted");
    scratch.Folder("Acme Tool");
    const std::string tool = scratch.File("Acme Tool\\tool.exe");
    // The same command, unquoted and quoted: only the unquoted form can resolve to the planted
    // file, because the quotes keep the path whole.
    const TSuEntry cases[] = {{"HKCU:Run", "PT Planted", tool + " -q"},
                              {"HKCU:Run", "PT Quoted", "\"" + tool + "\" -q"}};
    const std::string planted = scratch.File("Acme.exe");
    for (const TSuEntry& entry : cases) {
        RecordingActions actions;
        TWarningDlg dlg(actions);
        dlg.Entry = entry;
        // Button 0 closes the box without an action; only the text the box showed matters here.
        test::DialogAnswerer user(L"New entry detected !", 0);
        dlg.ShowWarning(GetModuleHandleW(nullptr), nullptr);
        user.Stop();
        ASSERT_EQ(user.Seen().size(), 1u);
        // The phrase with the planted path must appear for PT Planted and must be absent for PT
        // Quoted, so the check works in both directions.
        const bool named =
            user.Seen()[0].find(Widen("Windows starts " + planted)) != std::wstring::npos;
        EXPECT_EQ(named, entry.Name == "PT Planted") << entry.Name;
    }
}

// Closing the box returns IDCANCEL and must leave the recorder untouched.
TEST(WarningDialog, TheCloseBoxChangesNothing) {
    RecordingActions actions;
    TWarningDlg dlg(actions);
    dlg.Entry = kEntry;
    test::DialogAnswerer user(L"New entry detected !", 0);
    EXPECT_EQ(dlg.ShowWarning(GetModuleHandleW(nullptr), nullptr), IDCANCEL);
    EXPECT_TRUE(actions.calls.empty());
}

// The helper thread inspects the window while the main thread is blocked in ShowWarning; failures
// = 1 makes the first white-list save throw.
TEST(WarningDialog, ShowsTopmostCentredAndStaysOpenWhenAListCannotBeSaved) {
    RecordingActions actions;
    actions.failures = 1;
    TWarningDlg dlg(actions);
    dlg.Entry = kEntry;
    bool topmost = false;
    RECT shown = {};
    std::string error;
    std::thread user([&] {
        HWND box = nullptr;
        // Polls up to 500 times at 20 ms, about ten seconds, for the warning window before giving
        // up.
        for (int i = 0; i < 500 && !box; ++i, Sleep(20))
            box = FindWindowW(nullptr, L"New entry detected !");
        if (!box) return;
        // The topmost style is polled for up to two seconds instead of being read once, in case it
        // is set after the window is found.
        for (int i = 0; i < 100 && !topmost; ++i, Sleep(20)) {
            topmost = GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST;
        }
        GetWindowRect(box, &shown);
        // First press: the recorder throws, so an error box is expected while the warning stays
        // open.
        PostMessageW(box, WM_COMMAND, IDC_WARN_WHITE_BTN, 0);
        HWND report = nullptr;
        for (int i = 0; i < 500 && !report; ++i, Sleep(20)) report = FindWindowW(nullptr, L"Error");
        if (report) {
            // Walks the error box's child windows and keeps the text of the one naming the list
            // file.
            for (HWND c = GetWindow(report, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                wchar_t text[256] = {};
                GetWindowTextW(c, text, 256);
                if (wcsstr(text, L"white.lst")) error = Narrow(text);
            }
            PostMessageW(report, WM_COMMAND, IDOK, 0);
        }
        // Presses again only if the warning survived the error; with failures now 0 the call
        // records and the dialog returns IDOK. Had the dialog closed on the error, calls would
        // stay empty and the count check would fail.
        Sleep(200);
        if (IsWindow(box) && IsWindowVisible(box))
            PostMessageW(box, WM_COMMAND, IDC_WARN_WHITE_BTN, 0);
    });
    const INT_PTR result = dlg.ShowWarning(GetModuleHandleW(nullptr), nullptr);
    user.join();
    EXPECT_TRUE(topmost);
    RECT area = {};
    // Centring is measured against the work area rather than the whole screen, with 2 pixels of
    // slack for integer halving.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_NEAR((shown.left + shown.right) / 2, (area.left + area.right) / 2, 2);
    EXPECT_NEAR((shown.top + shown.bottom) / 2, (area.top + area.bottom) / 2, 2);
    EXPECT_EQ(error, "Unable to save white.lst: Access denied");
    EXPECT_EQ(result, IDOK) << "the second try worked";
    EXPECT_EQ(actions.calls.size(), 1u);
}

// Two new Run values in one scan must give one warning each; MostAtOnce of 1 shows the second box
// waited until the first closed.
TEST_F(MainDlgTest, TwoNewEntriesInOneScanGiveTwoDialogsInARow) {
    Open({});
    dlg_->AppEvtActivate();
    test::TemporaryValue first(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Warn A", "C:\\a.exe");
    test::TemporaryValue second(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Warn B", "C:\\b.exe");
    test::DialogAnswerer user(L"New entry detected !", 0);
    dlg_->ScanEntries();
    user.Stop();
    EXPECT_EQ(user.Answered(), 2);
    EXPECT_EQ(user.MostAtOnce(), 1) << "never two at once";
    ASSERT_EQ(user.Seen().size(), 2u);
    EXPECT_NE(user.Seen()[0].find(L"PT Warn A"), std::wstring::npos);
    EXPECT_NE(user.Seen()[1].find(L"PT Warn B"), std::wstring::npos);
    EXPECT_TRUE(IsWindowEnabled(dlg_->Handle())) << "enabled again afterwards";
}

TEST_F(MainDlgTest, BlackListingAnEntryNamedPellaroIsRefusedButItIsRemoved) {
    Open({});
    dlg_->AppEvtActivate();
    // Not the program's own value (another path): the scan warns about it.
    test::TemporaryValue impostor(HKEY_CURRENT_USER, test::kRunPath, 0, "Pellaro",
                                  "C:\\Elsewhere\\Pellaro.exe /minimized");
    test::DialogAnswerer warning(L"New entry detected !", IDC_WARN_BLACK_BTN);
    test::DialogAnswerer refusal(L"Pellaro", IDOK);
    dlg_->ScanEntries();
    warning.Stop();
    refusal.Stop();
    EXPECT_EQ(warning.Answered(), 1);
    EXPECT_EQ(refusal.Answered(), 1) << "\"No self blacklisting, sorry :-)\"";
    EXPECT_EQ(dlg_->BlackList()->Count(), 0u);
    // Reads the Run key directly to confirm the value is gone, independent of the dialog's own
    // lists.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Widen(test::kRunPath).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExW(key, L"Pellaro", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS)
        << "removed all the same";
    RegCloseKey(key);
}
