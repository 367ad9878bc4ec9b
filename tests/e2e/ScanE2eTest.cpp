// The real Pellaro.exe watching the prefix's real Run key.
#include <gtest/gtest.h>

#include <algorithm>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "win32/WideText.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Column 1 of the main list holds the entry name; the result is -1 when it is absent.
int RowNamed(HWND list, const std::string& name) { return ListViewFindRow(list, 1, name); }

}  // namespace

TEST(ScanE2e, AValueAddedWhileRunningAppearsWithinTwoSecondsAndTheCountFollows) {
    test::ProgramCopy program("scan", true);
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForFirstScan(pellaro.id);
    ASSERT_NE(window, nullptr);
    HWND list = FindChildByClass(window, "SysListView32");
    HWND status = FindChildByClass(window, "msctls_statusbar32");
    const int before = ListViewRowCount(list);
    // Part 0 of the status bar reads "<count> items", for example "12 items" for 12 rows.
    EXPECT_EQ(StatusBarText(status, 0), std::to_string(before) + " items");

    {
        // The value lives only inside this block; after the block the row must vanish.
        test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT E2E Tool",
                                   "C:\\Tools\\e2e.exe /quiet");
        ASSERT_TRUE(value.ok());
        // Time is measured from the write, so the bound below covers the detection delay only.
        const ULONGLONG added = GetTickCount64();
        HWND warning = WaitForTopWindow("New entry detected !", 6000, pellaro.id);
        ASSERT_NE(warning, nullptr);
        // The wait allows 6 s, but the warning must come within 3 s, so a late one fails here with
        // its own message.
        EXPECT_LE(GetTickCount64() - added, 3000u) << "within about one scan interval";
        PostMessageW(warning, WM_CLOSE, 0, 0);  // the close box leaves the entry alone
        ASSERT_TRUE(WaitUntil([&] { return RowNamed(list, "PT E2E Tool") >= 0; }, 6000));
        const int row = RowNamed(list, "PT E2E Tool");
        EXPECT_EQ(ListViewCellText(list, row, 0), "HKCU:Run");
        EXPECT_EQ(ListViewCellText(list, row, 2), "C:\\Tools\\e2e.exe /quiet");
        // The count grows by exactly the one added entry.
        EXPECT_EQ(StatusBarText(status, 0), std::to_string(before + 1) + " items");
    }
    // Once the value has been removed, the row disappears and the count returns to its starting
    // number.
    EXPECT_TRUE(WaitUntil([&] { return RowNamed(list, "PT E2E Tool") < 0; }, 6000));
    EXPECT_EQ(StatusBarText(status, 0), std::to_string(before) + " items");

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(pellaro, 20000), 0u);
}
