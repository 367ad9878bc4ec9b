// The removal journal with the real exe: an entry removed by the user comes
// back after a restart, from "Removed Entries".
#include <gtest/gtest.h>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "actions/RemovalJournal.h"
#include "resource.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Waits up to 30 s for the main window, whose caption begins "Pellaro v", then up to 15 s for a
// list row whose column 1 holds the name. It returns null when either wait runs out. Unlike
// WaitForFirstScan, it does not wait for the status bar, only for the row.
HWND StartAndWaitForRow(const Process& pellaro, const std::string& name) {
    HWND window = WaitForTopWindow("Pellaro v", 30000, pellaro.id);
    if (!window) return nullptr;
    HWND list = FindChildByClass(window, "SysListView32");
    return WaitUntil([&] { return ListViewFindRow(list, 1, name) >= 0; }, 15000) ? window : nullptr;
}

// Reads the value directly through the registry API. The "(no key)" and "(none)" markers make a
// failed read show up in the assertion message instead of as an empty string.
std::string RunValueData(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(test::kRunPath).c_str(), 0, KEY_READ, &key) != 0) {
        return "(no key)";
    }
    wchar_t data[256] = {};
    // The size holds back one wchar_t, so the zero-filled buffer stays terminated even when the
    // stored data lacks its own NUL. Data over 510 bytes fails the query and reads as "(none)".
    DWORD size = sizeof data - sizeof(wchar_t);
    const LONG status = RegQueryValueExW(key, Widen(name).c_str(), nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? Narrow(data) : "(none)";
}

}  // namespace

TEST(JournalE2e, RemoveQuitStartAgainRestore) {
    test::MakeDataFolder();
    // With no earlier journal, the only record "Removed Entries" can show is the one this test
    // makes.
    DeleteFileW(Widen(test::DataFolder() + kJournalFileName).c_str());
    const std::string command = "\"C:\\Program Files\\PT Tool\\tool.exe\" --quiet";
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Journal", command);
    // An installed copy: a portable one takes its data folder, journal
    // included, away at its exit.
    test::InstalledMark installed;
    test::ProgramCopy program("journal", false);
    {
        Process pellaro = Launch(program.Path(), {});
        HWND window = StartAndWaitForRow(pellaro, "PT Journal");
        ASSERT_NE(window, nullptr);
        HWND list = FindChildByClass(window, "SysListView32");
        // StartAndWaitForRow has already seen this row, so the index is not -1.
        SelectListViewRow(list, ListViewFindRow(list, 1, "PT Journal"));
        ASSERT_TRUE(ClickButton(window, "Remove"));
        // The value leaving the registry shows that "Remove" acted on the selected row.
        EXPECT_TRUE(WaitUntil([] { return !test::UserRunValueExists("PT Journal"); }, 10000));
        PostMessageW(window, WM_CLOSE, 0, 0);
        // The first process must be gone before the second start, since the copy keeps its own
        // one-instance rule.
        ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);
    }
    {
        Process pellaro = Launch(program.Path(), {});
        HWND window = WaitForFirstScan(pellaro.id);
        ASSERT_NE(window, nullptr);
        InvokeCommand(window, IDM_REMOVED);
        HWND dialog = WaitForTopWindow("Removed Entries", 10000, pellaro.id);
        ASSERT_NE(dialog, nullptr);
        // The dialog's caption exists before its controls, so the list view has to be waited for.
        HWND removed = WaitForChildByClass(dialog, "SysListView32");
        ASSERT_NE(removed, nullptr);
        // Column 3 holds the name. Columns 1, 2 and 4 hold the scope, the location and the
        // command, as checked below.
        ASSERT_TRUE(
            WaitUntil([&] { return ListViewFindRow(removed, 3, "PT Journal") >= 0; }, 5000));
        const int row = ListViewFindRow(removed, 3, "PT Journal");
        EXPECT_EQ(ListViewCellText(removed, row, 1), "user");
        EXPECT_EQ(ListViewCellText(removed, row, 2), "HKCU:Run");
        EXPECT_EQ(ListViewCellText(removed, row, 4), command);
        SelectListViewRow(removed, row);
        ASSERT_TRUE(ClickButton(dialog, "Restore"));
        EXPECT_TRUE(WaitUntil([] { return test::UserRunValueExists("PT Journal"); }, 10000));
        // The data comes back whole, with its quoted path and its argument.
        EXPECT_EQ(RunValueData("PT Journal"), command) << "back as it was";
        EXPECT_TRUE(WaitUntil([&] { return ListViewFindRow(removed, 3, "PT Journal") < 0; }, 5000))
            << "the record is gone from the dialog";
        ASSERT_TRUE(ClickButton(dialog, "Close"));
        HWND list = FindChildByClass(window, "SysListView32");
        EXPECT_TRUE(WaitUntil([&] { return ListViewFindRow(list, 1, "PT Journal") >= 0; }, 10000));
        // A restored entry is back in the main list without being treated as a new entry.
        EXPECT_FALSE(FindTopWindow("New entry detected !", pellaro.id)) << "not asked about";
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);
    }
    // This still holds after the exit; the TemporaryValue deletes the value when the test ends.
    EXPECT_TRUE(test::UserRunValueExists("PT Journal"));
    DeleteFileW(Widen(test::DataFolder() + kJournalFileName).c_str());
}
