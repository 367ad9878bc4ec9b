// "Removed Entries" in the main window: a black-listed value comes back
// from the journal, leaves the black list and stays.
#include <gtest/gtest.h>

#include <thread>

#include "CloseProgram.h"
#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "resource.h"
#include "win32/FileIo.h"
#include "win32/Registry.h"

using namespace pellaro;
using test::MainDlgTest;

namespace {

// True when any log line ends with a tab and then the message, so whatever the log puts before the
// tab is ignored; the message appearing only in the middle of a line does not count.
bool Logged(const TMainDlg& dlg, const std::string& message) {
    for (const std::string& line : dlg.Log()->Lines()) {
        if (line.ends_with("\t" + message)) return true;
    }
    return false;
}

// The files these tests make in the shared data folder.
void DeleteListsAndJournal() {
    // Called at the start and end of tests, so lists and a journal left by an earlier run cannot
    // change what a test sees; a file that is already gone only makes DeleteFileW fail, which is
    // ignored.
    for (const char* file : {"white.lst", "black.lst", "removed.journal"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
}

// The result of ReadTextFile is not checked; callers only search the returned text for entry
// names.
std::string TextOf(const std::string& path) {
    std::string text;
    ReadTextFile(path, text);
    return text;
}

}  // namespace

TEST_F(MainDlgTest, ABlackListedValueRestoredLeavesTheBlackListAndStays) {
    test::MakeDataFolder();
    DeleteListsAndJournal();
    // The Run value must exist before Open, so the dialog has a real value to black-list and later
    // put back.
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Restore", "C:\\r.exe");
    Open({});
    dlg_->AppEvtActivate();
    const TSuEntry entry{"HKCU:Run", "PT Restore", "C:\\r.exe"};
    // This line form is what the black and white lists are searched for and what the log message
    // ends with.
    const std::string line = EntryToLine(entry);
    // Black-listing takes the value out of its key and leaves one journal record with reason
    // kBlackList, as the next three checks show.
    dlg_->AddToBlackList(std::vector{entry});
    ASSERT_FALSE(test::UserRunValueExists("PT Restore"));
    ASSERT_EQ(dlg_->RemovedRecords().size(), 1u);
    EXPECT_EQ(dlg_->RemovedRecords()[0].reason, RemovalReason::kBlackList);

    std::wstring shown;
    // The Removed Entries dialog is modal, so SendMessageW on the test thread blocks until it
    // ends; this thread acts as the user: it waits for the dialog, reads column 3 of row 0,
    // selects that row, clicks Restore and then posts IDCANCEL so the dialog closes and the send
    // returns.
    std::thread user([&] {
        HWND dialog = test::WaitForOwnWindow(L"Removed Entries");
        // If the dialog never appears, the thread returns and shown stays empty, so the test fails
        // at the check below instead of hanging.
        if (!dialog) return;
        HWND list = GetDlgItem(dialog, IDC_REMOVED_LST);
        wchar_t cell[64] = {};
        ListView_GetItemText(list, 0, 3, cell, 64);
        shown = cell;
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
        // BM_CLICK is sent, not posted, so the restore is finished before the cancel is queued.
        SendMessageW(GetDlgItem(dialog, IDC_REMOVED_RESTORE_BTN), BM_CLICK, 0, 0);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_REMOVED, 0);
    user.join();
    EXPECT_EQ(shown, L"PT Restore");
    EXPECT_TRUE(test::UserRunValueExists("PT Restore")) << "back in its key";
    EXPECT_TRUE(dlg_->RemovedRecords().empty()) << "the record is forgotten";
    EXPECT_EQ(dlg_->BlackList()->Find(line), EntryLineList::npos);
    EXPECT_NE(dlg_->WhiteList()->Find(line), EntryLineList::npos);
    EXPECT_TRUE(Logged(*dlg_, "Restoring : " + line));

    // Two scans run while the new-entry warning is watched for: the restored line is now on the
    // white list, so neither scan may ask about the value or remove it again.
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    dlg_->ScanEntries();
    dlg_->ScanEntries();
    warnings.Stop();
    EXPECT_EQ(warnings.Answered(), 0) << "not asked about";
    EXPECT_TRUE(test::UserRunValueExists("PT Restore")) << "not removed again";
    EXPECT_GE(test::RowOf(dlg_->EntryList(), "PT Restore"), 0);
    DeleteListsAndJournal();
}

// The program closes while a restore asks whether to overwrite: the
// question and the dialog end, nothing is overwritten, the record stays.
TEST_F(MainDlgTest, ClosingDuringTheRestoreQuestionEndsEverything) {
    test::InstalledMark installed;  // the journal outlives the run
    test::MakeDataFolder();
    DeleteFileW(Widen(test::DataFolder() + "removed.journal").c_str());
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Asked", "C:\\first.exe");
    Open({});
    dlg_->AppEvtActivate();
    dlg_->AddToBlackList(std::vector{TSuEntry{"HKCU:Run", "PT Asked", "C:\\first.exe"}});
    ASSERT_EQ(dlg_->RemovedRecords().size(), 1u);
    // The same name now holds a different command, so restoring the record finds its name taken
    // and must ask before overwriting.
    test::TemporaryValue now(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Asked", "C:\\second.exe");
    HWND window = dlg_->Handle();
    bool asked = false;
    std::thread user([&] {
        HWND dialog = test::WaitForOwnWindow(L"Removed Entries");
        if (!dialog) return;
        ListView_SetItemState(GetDlgItem(dialog, IDC_REMOVED_LST), 0, LVIS_SELECTED, LVIS_SELECTED);
        // Posted rather than sent: the click opens a modal Question box, and a sent message would
        // block this thread until that box ended, so it could never close the program.
        PostMessageW(dialog, WM_COMMAND, IDC_REMOVED_RESTORE_BTN, 0);
        asked = test::WaitForOwnWindow(L"Question") != nullptr;
        test::CloseProgram(window, test::CloseBy::kCloseMessage);
    });
    SendMessageW(window, WM_COMMAND, IDM_REMOVED, 0);
    // Runs the message loop on the test thread until the main window's handle is cleared or 20000
    // ms pass, and returns the quit code, expected to be 0.
    const int quitCode = test::PumpUntil([&] { return !dlg_->Handle(); }, 20000);
    user.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(dlg_->Handle(), nullptr) << "the program closed";
    EXPECT_EQ(quitCode, 0);
    // A zero wait only checks whether the dialog still exists at this moment.
    EXPECT_EQ(test::WaitForOwnWindow(L"Removed Entries", 0), nullptr) << "the dialog ended";
    DWORD type = 0;
    std::string data;
    RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(test::kRunPath), KEY_READ);
    ASSERT_TRUE(key && ReadRawValue(key.get(), L"PT Asked", type, data));
    // The raw data is UTF-16 text; reading it as wchar_t stops at its terminating NUL.
    EXPECT_EQ(Narrow(reinterpret_cast<const wchar_t*>(data.c_str())), "C:\\second.exe")
        << "not overwritten unasked";
    // Read from disk, so this shows the record was kept in the file and not only in memory.
    EXPECT_EQ(JournalFile(test::DataFolder()).Records(nullptr).size(), 1u) << "the record stays";
    DeleteListsAndJournal();
}

// Two records restored at once; the program closes while the second asks
// whether to overwrite. The first is whole: back in its key and off the
// black list on disk, so the next start does not remove it again.
TEST_F(MainDlgTest, ClosingBetweenTwoRestoresLeavesTheFirstWhole) {
    test::InstalledMark installed;  // the lists and the journal outlive the run
    test::MakeDataFolder();
    DeleteListsAndJournal();
    test::TemporaryValue second(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Second", "C:\\2.exe");
    test::TemporaryValue first(HKEY_CURRENT_USER, test::kRunPath, 0, "PT First", "C:\\1.exe");
    Open({});
    dlg_->AppEvtActivate();
    const TSuEntry firstEntry{"HKCU:Run", "PT First", "C:\\1.exe"};
    // Removed second, the first entry is the newer record: the first row.
    dlg_->AddToBlackList(std::vector{TSuEntry{"HKCU:Run", "PT Second", "C:\\2.exe"}});
    dlg_->AddToBlackList(std::vector{firstEntry});
    ASSERT_EQ(dlg_->RemovedRecords().size(), 2u);
    // Only PT Second's name is taken by a new command, so only its restore asks; PT First is
    // restored without a question before the program closes.
    test::TemporaryValue again(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Second", "C:\\other.exe");
    HWND window = dlg_->Handle();
    bool asked = false;
    std::thread user([&] {
        HWND dialog = test::WaitForOwnWindow(L"Removed Entries");
        if (!dialog) return;
        // Item index -1 applies the state to every row, so both records are restored in one click.
        ListView_SetItemState(GetDlgItem(dialog, IDC_REMOVED_LST), -1, LVIS_SELECTED,
                              LVIS_SELECTED);
        PostMessageW(dialog, WM_COMMAND, IDC_REMOVED_RESTORE_BTN, 0);
        asked = test::WaitForOwnWindow(L"Question") != nullptr;
        test::CloseProgram(window, test::CloseBy::kCloseMessage);
    });
    SendMessageW(window, WM_COMMAND, IDM_REMOVED, 0);
    const int quitCode = test::PumpUntil([&] { return !dlg_->Handle(); }, 20000);
    user.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(quitCode, 0);
    EXPECT_TRUE(test::UserRunValueExists("PT First"));
    // The program has closed, so the black list is checked in its file rather than in memory.
    const std::string black = TextOf(test::DataFolder() + "black.lst");
    EXPECT_EQ(black.find("PT First"), std::string::npos) << black;
    EXPECT_NE(black.find("PT Second"), std::string::npos) << "not restored: still black-listed";
    EXPECT_NE(TextOf(test::DataFolder() + "white.lst").find("PT First"), std::string::npos);
    const std::vector<RemovalRecord> left = JournalFile(test::DataFolder()).Records(nullptr);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "PT Second");
    DeleteListsAndJournal();
}

// The key's default (unnamed) value is an entry like any other: removed
// into the journal, listed there, and restored.
TEST_F(MainDlgTest, TheDefaultValueIsRemovedAndRestored) {
    test::MakeDataFolder();
    DeleteFileW(Widen(test::DataFolder() + "removed.journal").c_str());
    // An empty name writes the key's default value.
    test::TemporaryValue unnamed(HKEY_CURRENT_USER, test::kRunPath, 0, "", "C:\\default.exe");
    Open({});
    dlg_->AppEvtActivate();
    dlg_->RemoveWarnedEntry(TSuEntry{"HKCU:Run", "", "C:\\default.exe"});
    RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(test::kRunPath), KEY_READ);
    DWORD type = 0;
    std::string data;
    // Reading the default value fails once it has been removed from the key.
    ASSERT_FALSE(ReadRawValue(key.get(), L"", type, data)) << "removed";
    const std::vector<RemovalRecord> records = JournalFile(test::DataFolder()).Records(nullptr);
    ASSERT_EQ(records.size(), 1u) << "the record parses";
    EXPECT_EQ(records[0].name, "");

    // The records are the ones parsed back from the journal file, so a successful restore also
    // shows the empty name survived the file round trip.
    dlg_->RestoreRecords(records);
    ASSERT_TRUE(ReadRawValue(key.get(), L"", type, data)) << "restored";
    EXPECT_EQ(Narrow(reinterpret_cast<const wchar_t*>(data.c_str())), "C:\\default.exe");
    EXPECT_TRUE(dlg_->RemovedRecords().empty());
    DeleteFileW(Widen(test::DataFolder() + "removed.journal").c_str());
}
