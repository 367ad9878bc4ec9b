// The white and black lists in the main window, with their files in the
// real data folder and entries in the prefix's real Run key.
#include "MainDlgFixture.h"
#include "RegistryFixture.h"
#include "app/U_ZaltUtils.h"
#include "lists/ListFile.h"
#include "monitor/GuardStore_win.h"
#include "resource.h"
#include "win32/OrdinalCompare.h"

using namespace pellaro;
using test::MainDlgTest;
using test::RowOf;
using test::SelectOnly;
using test::TemporaryValue;

namespace {

// The bytes as stored, byte-order mark included.
std::string FileBytes(const std::string& path) {
    std::string bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

bool Logged(const TMainDlg& dlg, const std::string& message) {
    for (const std::string& line : dlg.Log()->Lines()) {
        if (line.ends_with("\t" + message)) return true;
    }
    return false;
}

class ListsTest : public MainDlgTest {
protected:
    void SetUp() override { test::MakeDataFolder(); }
};

}  // namespace

TEST_F(ListsTest, ListsLoadAtStartUpAndOnlyRealEntryLinesMatch) {
    TemporaryValue bad(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Black", "C:\\black.exe");
    TemporaryValue keep(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Keep", "C:\\keep.exe");
    static const char kGarbage[] = "\x01\x02\x00\xFF binary\r\n\r\nHKCU:Run\tPT Keep\r\n";
    std::string black(kGarbage, sizeof kGarbage - 1);
    black += "HKCU:Run\tPT Keep\tC:\\keep.exe\tfourth field\r\n";
    black += std::string(1 << 20, 'x') + "\r\n";
    black += "hkcu:run\tpt black\tc:\\BLACK.EXE";  // no line ending, other letter case
    ASSERT_TRUE(WriteFileAtomically(test::DataFolder() + "black.lst", black));
    ASSERT_TRUE(WriteFileAtomically(test::DataFolder() + "white.lst", ""));

    Open({});
    dlg_->AppEvtActivate();
    EXPECT_TRUE(Logged(*dlg_, "White list : 0 items"));
    EXPECT_TRUE(Logged(*dlg_, "Black list : 6 items"));
    EXPECT_TRUE(Logged(*dlg_, "Auto remove : PT Black [C:\\black.exe]")) << "even at start-up";
    EXPECT_FALSE(test::UserRunValueExists("PT Black"));
    EXPECT_TRUE(test::UserRunValueExists("PT Keep")) << "garbage and broken lines match nothing";
}

TEST_F(ListsTest, AMillionLineListLoads) {
    std::string lines;
    for (int i = 0; i < 1000000; ++i)
        lines += "HKCU:Run\tPT Many " + std::to_string(i) + "\tC:\\m.exe\r\n";
    ASSERT_TRUE(WriteFileAtomically(test::DataFolder() + "white.lst", lines));
    Open({});
    dlg_->AppEvtActivate();
    EXPECT_EQ(dlg_->WhiteList()->Count(), 1000000u);
    EXPECT_EQ(dlg_->WhiteList()->Find("hkcu:run\tpt many 999999\tc:\\M.EXE"), 999999u);
    DeleteFileW(Widen(test::DataFolder() + "white.lst").c_str());
}

TEST_F(ListsTest, SelectedRowsGoOnTheListsAndBlackListingRemoves) {
    TemporaryValue a(HKEY_CURRENT_USER, test::kRunPath, 0, "PT List A", "C:\\a.exe");
    TemporaryValue b(HKEY_CURRENT_USER, test::kRunPath, 0, "PT List B", "C:\\b.exe");
    Open({});
    dlg_->AppEvtActivate();
    const EntryListView& list = dlg_->EntryList();
    SelectOnly(list, {RowOf(list, "PT List B"), RowOf(list, "PT List A")});
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_WHITE_BTN, 0);
    const std::string lineA = "HKCU:Run\tPT List A\tC:\\a.exe";
    const std::string lineB = "HKCU:Run\tPT List B\tC:\\b.exe";
    // Row order, whatever order the rows were selected in.
    const bool aFirst = RowOf(list, "PT List A") < RowOf(list, "PT List B");
    const std::string expected =
        aFirst ? lineA + "\r\n" + lineB + "\r\n" : lineB + "\r\n" + lineA + "\r\n";
    EXPECT_EQ(FileBytes(test::DataFolder() + "white.lst"), expected);
    EXPECT_EQ(FileBytes(test::DataFolder() + "black.lst"), "");
    EXPECT_TRUE(Logged(*dlg_, "Adding to white list : " + lineA));

    SelectOnly(list, {RowOf(list, "PT List A")});
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_BLACK_BTN, 0);
    EXPECT_EQ(FileBytes(test::DataFolder() + "white.lst"), lineB + "\r\n")
        << "moved off the white list";
    EXPECT_EQ(FileBytes(test::DataFolder() + "black.lst"), lineA + "\r\n");
    EXPECT_FALSE(test::UserRunValueExists("PT List A")) << "black-listing removes";
    EXPECT_TRUE(Logged(*dlg_, "Removing : " + lineA));

    SelectOnly(list, {});
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_WHITE_BTN, 0);
    EXPECT_EQ(dlg_->WhiteList()->Count(), 1u) << "no selection: nothing";
}

TEST_F(ListsTest, AReadOnlyBlackListStopsTheOperationBeforeTheRemoval) {
    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Locked", "C:\\l.exe");
    ASSERT_TRUE(
        WriteFileAtomically(test::DataFolder() + "black.lst", "HKCU:Run\tOld\tC:\\old.exe\r\n"));
    SetFileAttributesW(Widen(test::DataFolder() + "black.lst").c_str(), FILE_ATTRIBUTE_READONLY);
    Open({});
    dlg_->AppEvtActivate();
    SelectOnly(dlg_->EntryList(), {RowOf(dlg_->EntryList(), "PT Locked")});
    {
        test::DialogAnswerer report(L"Error", IDOK);
        SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_BLACK_BTN, 0);
        report.Stop();
        EXPECT_EQ(report.Answered(), 1) << "the general error report";
    }
    EXPECT_TRUE(test::UserRunValueExists("PT Locked")) << "no removal after a failed save";
    EXPECT_EQ(dlg_->BlackList()->Count(), 2u) << "the change stays in memory";
    EXPECT_EQ(FileBytes(test::DataFolder() + "black.lst"), "HKCU:Run\tOld\tC:\\old.exe\r\n");
    SetFileAttributesW(Widen(test::DataFolder() + "black.lst").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ListsTest, TheOwnEntryIsNeverBlackListedButStillRemoved) {
    Open({});
    TemporaryValue own(HKEY_CURRENT_USER, test::kRunPath, 0, "Pellaro",
                       program_.Path() + " /minimized");
    dlg_->AppEvtActivate();
    SelectOnly(dlg_->EntryList(), {RowOf(dlg_->EntryList(), "Pellaro")});
    test::DialogAnswerer box(L"Pellaro", IDOK);
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDC_BLACK_BTN, 0);
    box.Stop();
    EXPECT_EQ(box.Answered(), 1) << "\"No self blacklisting, sorry :-)\"";
    EXPECT_EQ(dlg_->BlackList()->Count(), 0u);
    EXPECT_EQ(FileBytes(test::DataFolder() + "black.lst"), "") << "saved all the same";
    EXPECT_FALSE(test::UserRunValueExists("Pellaro"));
}

// The guard's store writes the lists in the data folder: in UTF-8 with a
// byte-order mark when a name is outside the code page, read back line for
// line; a file it cannot replace stays as it was, and the save raises.
TEST(ListFiles, NamesOutsideTheCodePageRoundTripAndStillMatch) {
    test::MakeDataFolder();
    WinGuardStore store(ProgramPath());
    OrdinalTextComparer comparer;
    EntryLineList list(comparer);
    const std::string line = "HKCU:Run\t\xE1\x83\xA5\xE1\x83\x90\tC:\\\xE1\x83\xA5.exe";
    list.Add("HKCU:Run\tPlain\tC:\\p.exe");
    list.Add(line);
    const char* const kFile = "PT lists.lst";
    const std::string path = test::DataFolder() + kFile;
    store.WriteDataFile(kFile, ListText(list.Lines()));
    EXPECT_TRUE(FileBytes(path).starts_with("\xEF\xBB\xBF"));
    EntryLineList loaded(comparer);
    loaded.Assign(ParseListText(store.ReadDataFile(kFile).value_or("")));
    EXPECT_EQ(loaded.Lines(), list.Lines());
    EXPECT_EQ(loaded.Find(line), 1u);

    ASSERT_TRUE(WriteFileAtomically(path, "x"));
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW(store.WriteDataFile(kFile, ListText(list.Lines())), std::exception);
    EXPECT_EQ(FileBytes(path), "x");
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Widen(path).c_str());
}
