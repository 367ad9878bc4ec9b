// Task Manager's "disabled" under Wine: a Run value whose approval value
// says disabled is listed marked and never asked about; switched back on,
// it is asked about once. Removal keeps the approval value, and a restore
// puts it back.
#include <gtest/gtest.h>

#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "actions/Removal_win.h"
#include "monitor/StartupApproval_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

using namespace pellaro;
using test::MainDlgTest;
using test::PumpUntil;

namespace {

constexpr char kApprovedRun[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr char kName[] = "PT Approved";

// Task Manager's value: flags 3 (disabled) or 2 (enabled), then the time.
std::string Approval(bool disabled) {
    std::string bytes(12, '\0');
    bytes[0] = disabled ? 3 : 2;
    if (disabled) bytes.replace(4, 8, "\x10\x32\x54\x76\x98\xBA\xDC\x01", 8);
    return bytes;
}

void SetApproval(const std::string& bytes) {
    RegKey key = CreateKey(HKEY_CURRENT_USER, kApprovedRun, KEY_SET_VALUE);
    WriteRawValue(key.get(), Widen(kName), REG_BINARY, bytes);
}

std::string Cell(HWND list, int row, int column) {
    wchar_t text[512] = {};
    ListView_GetItemText(list, row, column, text, 512);
    return Narrow(text);
}

void DeleteApproval() {
    if (RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(kApprovedRun), KEY_SET_VALUE)) {
        pellaro::DeleteValue(key.get(), Widen(kName));
    }
}

}  // namespace

TEST_F(MainDlgTest, AnEntryDisabledByTaskManagerIsListedMarkedAndAskedAboutOnlyWhenSwitchedOn) {
    Open({});
    dlg_->AppEvtActivate();
    test::DialogAnswerer warnings(L"New entry detected !", 0);
    SetApproval(Approval(true));
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, kName, "C:\\pt\\approved.exe");
    const auto listedDisabled = [&] {
        const int row = test::RowOf(dlg_->EntryList(), kName);
        return row >= 0 && dlg_->EntryList().ItemToEntry(row).Command == "C:\\pt\\approved.exe" &&
               Cell(dlg_->EntryList().Handle(), row, 1).ends_with("[disabled]");
    };
    PumpUntil(listedDisabled, 10000);
    EXPECT_TRUE(listedDisabled());
    PumpUntil([] { return false; }, 2500);  // a full poll period
    EXPECT_EQ(warnings.Answered(), 0) << "switching off, or a disabled new entry, asks nothing";

    SetApproval(Approval(false));
    PumpUntil([&] { return warnings.Answered() >= 1; }, 10000);
    EXPECT_EQ(warnings.Answered(), 1);
    const std::wstring seen = warnings.SeenSoFar(0);
    EXPECT_TRUE(seen.starts_with(Widen(std::string(kName) + "|"))) << seen;
    EXPECT_NE(seen.find(L"|Re-enabled|"), std::wstring::npos) << seen;
    PumpUntil([] { return false; }, 2500);
    EXPECT_EQ(warnings.Answered(), 1) << "asked once";
    DeleteApproval();
}

// The approval value goes into the journal with the entry and comes back
// with its restore, so a disabled entry is restored disabled.
TEST(StartupApproved, RemovalKeepsTheApprovalValueAndRestorePutsItBack) {
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, kName, "C:\\pt\\approved.exe");
    SetApproval(Approval(true));
    test::ScratchFolder data("approval-journal");
    const JournalFile journal(data.Path() + "\\");
    test::CapturingLog log;
    const TSuEntry entry{"HKCU:Run", kName, "C:\\pt\\approved.exe"};
    ASSERT_EQ(RemoveEntry(entry, RemovalReason::kUser, journal, log.get(), true),
              RemovalResult::kRemoved);
    const std::vector<RemovalRecord> records = journal.Records(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].approval, Approval(true));
    DeleteApproval();
    EXPECT_EQ(
        RestoreRecord(records[0], journal, log.get(), [](const RemovalRecord&) { return true; }),
        RestoreResult::kRestored);
    EXPECT_EQ(ReadApproval("HKCU:Run", kName, true), Approval(true));
    DeleteApproval();
}
