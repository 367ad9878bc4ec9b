// A portable copy from its first start to its exit, and its second start.
#include <gtest/gtest.h>

#include "Driver.h"
#include "PellaroExe.h"
#include "actions/FileUtils_win.h"
#include "app/IniFile.h"
#include "app/Settings_win.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Opens the key read-only only to learn whether it exists. The handle is closed at once, and any
// failure to open counts as absent.
bool UserKeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// True only when the user's Run key opens and holds a value named "Pellaro". A missing Run key
// counts the same as a missing value.
bool RunValuePresent() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool present =
        RegQueryValueExW(key, L"Pellaro", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

}  // namespace

TEST(PortableE2e, FirstRunAsksThenTheExitLeavesOnlySettingsIni) {
    // Clears the recorded program path and the settings key that an earlier run could have left,
    // so that this copy starts as a first run.
    DeleteProgramPathValue("Pellaro");
    DeleteSettingsKey("Pellaro");
    test::ProgramCopy program("portable", false);
    std::string dataFolder = test::DataFolder();
    dataFolder.pop_back();  // a folder test wants no trailing backslash

    Process first = Launch(program.Path(), {});
    // Waits up to 30 s for a top window of this process whose caption begins "Pellaro v". The
    // settings dialog is then looked for separately.
    HWND window = WaitForTopWindow("Pellaro v", 30000, first.id);
    ASSERT_NE(window, nullptr);
    HWND settings = WaitForTopWindow("Settings", 15000, first.id);
    ASSERT_NE(settings, nullptr) << "a first run shows the settings dialog";
    HWND startup = nullptr;
    // The check box can appear after the dialog itself, so it is polled for up to 10 s and kept in
    // startup for the check below.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return (startup = FindChildByText(settings, "Button", "Load at startup")) != nullptr;
        },
        10000));
    EXPECT_EQ(SendMessageW(startup, BM_GETCHECK, 0, 0), BST_CHECKED) << "ticked in advance";
    EXPECT_EQ(StatusBarText(FindChildByClass(window, "msctls_statusbar32"), 0), "")
        << "the first scan waits for the dialog";
    ASSERT_TRUE(WaitUntil([&] { return ClickButton(settings, "Cancel"); }, 10000));
    // Only Cancel lets the first scan run, and it must run in the same main window found above.
    ASSERT_EQ(WaitForFirstScan(first.id), window);
    EXPECT_FALSE(RunValuePresent()) << "cancelling writes no Run value";
    // The path is recorded while the copy runs; the exit must remove it again, as checked after
    // WM_CLOSE.
    EXPECT_TRUE(ProgramPathRecorded("Pellaro"));
    EXPECT_TRUE(WideDirectoryExists(dataFolder));

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(first, 20000), 0u);
    std::string text;
    ASSERT_TRUE(ReadTextFile(program.SettingsIni(), text));
    // Settings.ini is read only after a zero exit code, because the Portable key is expected there
    // once the copy has ended.
    EXPECT_EQ(IniDocument(text).Value("Settings", "Portable"), "Yes");
    EXPECT_FALSE(WideDirectoryExists(dataFolder)) << "the data folder goes with the log";
    // A portable exit leaves no key of its own under the user's Software key.
    EXPECT_FALSE(UserKeyExists(L"SOFTWARE\\Dunmere\\Pellaro"));
    EXPECT_FALSE(ProgramPathRecorded("Pellaro"));

    // The next start finds its settings: no dialog.
    Process second = Launch(program.Path(), {});
    window = WaitForFirstScan(second.id);
    ASSERT_NE(window, nullptr);
    // FindTopWindow does not wait: by the time the first scan is over, a dialog would already be
    // showing.
    EXPECT_EQ(FindTopWindow("Settings", second.id), nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(second, 20000), 0u);
}
