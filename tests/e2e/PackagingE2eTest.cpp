// What a Windows user downloads: the silent installer and uninstaller, and
// the portable zip's program.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <sstream>

#include "Driver.h"
#include "app/EventLog_win.h"
#include "win32/Registry.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "app/InstalledPrograms_win.h"
#include "app/Settings_win.h"
#include "resource.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Starts a copy, answers a first-run settings dialog with "Cancel", lets
// the first scan finish, and returns its log text as saved by "Open Log".
std::string RunOnceAndReadLog(const std::string& exe) {
    const std::string log = test::DataFolder() + "Pellaro.log";
    DeleteFileW(Widen(log).c_str());  // a log of an earlier run would answer too soon
    Process pellaro = Launch(exe, {});
    EXPECT_NE(pellaro.id, 0u) << "started " << exe;
    HWND window = WaitForTopWindow("Pellaro v", 30000, pellaro.id);
    EXPECT_NE(window, nullptr);
    if (!window) return {};
    if (HWND settings = WaitForTopWindow("Settings", 3000, pellaro.id)) {
        WaitUntil([&] { return ClickButton(settings, "Cancel"); }, 5000);
    }
    WaitForFirstScan(pellaro.id);
    InvokeCommand(window, IDM_OPENLOG);  // saves the log, then opens it
    WaitUntil([&] { return FileExistsNotEmpty(log); }, 10000);
    std::string text;
    ReadTextFile(log, text);
    // The shell opened the log in Wine's editor: close it.
    if (HWND viewer = WaitForTopWindow("Pellaro.log", 3000)) PostMessageW(viewer, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForExit(pellaro, 20000);
    return text;
}

}  // namespace

TEST(PackagingE2e, SilentInstallMakesAnInstalledCopyAndSilentUninstallTidiesUp) {
    DeleteProgramPathValue("Pellaro");
    const std::string folder =
        GetSpecialFolderPath(KnownFolder::kProgramFilesX86) + "\\Dunmere\\Pellaro";
    wchar_t commonPrograms[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, commonPrograms);
    const std::string shortcut = Narrow(commonPrograms) + "\\Pellaro.lnk";

    Process setup = Launch(test::WindowsPathOf(PELLARO_SETUP_UNIX), {"/S"});
    ASSERT_EQ(WaitForExit(setup, 60000), 0u);
    EXPECT_TRUE(WideFileExists(folder + "\\Pellaro.exe"));
    EXPECT_TRUE(WideFileExists(shortcut));
    EXPECT_TRUE(IsProgramInstalled(kInstalledPrefix)) << "the program's own installed test";
    EXPECT_TRUE(WideFileExists(folder + "\\PolicyDefinitions\\Pellaro.admx"));
    EXPECT_TRUE(WideFileExists(folder + "\\PolicyDefinitions\\en-US\\Pellaro.adml"));
    const auto eventSource = [] {
        std::string file;
        const RegKey key = OpenKey(HKEY_LOCAL_MACHINE, kEventSourceKey, KEY_READ | NativeView());
        if (key) ReadStringValue(key.get(), L"EventMessageFile", file, true);
        return file;
    };
    EXPECT_EQ(eventSource(), folder + "\\Pellaro.exe") << "the event log's source";

    const std::string log = RunOnceAndReadLog(folder + "\\Pellaro.exe");
    EXPECT_NE(log.find("\tPortable : No\r\n"), std::string::npos) << log;
    test::TemporaryValue run(HKEY_CURRENT_USER, test::kRunPath, 0, "Pellaro",
                             folder + "\\Pellaro.exe /minimized");

    Process uninstall = Launch(folder + "\\uninstall.exe", {"/S"});
    WaitForExit(uninstall, 60000);
    // The uninstaller goes on from a copy of itself: wait for its effects.
    EXPECT_TRUE(WaitUntil([&] { return !IsProgramInstalled(kInstalledPrefix); }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return !WideFileExists(folder + "\\Pellaro.exe"); }, 30000));
    EXPECT_FALSE(WideFileExists(shortcut));
    EXPECT_FALSE(WideFileExists(folder + "\\PolicyDefinitions\\Pellaro.admx"));
    EXPECT_TRUE(WaitUntil([&] { return eventSource().empty(); }, 30000));
    // The copy of the uninstaller may still be tidying the registry.
    EXPECT_TRUE(WaitUntil([] { return !test::UserRunValueExists("Pellaro"); }, 30000));
    EXPECT_TRUE(WaitUntil([] { return !ProgramPathRecorded("Pellaro"); }, 30000));
    std::string dataFolder = test::DataFolder();
    dataFolder.pop_back();  // a folder test wants no trailing backslash
    EXPECT_TRUE(WideDirectoryExists(dataFolder)) << "a silent uninstall keeps the lists and log";
}

TEST(PackagingE2e, TheZipsProgramStartsPortable) {
    const std::string exe = "C:\\pellaro-tests\\zip\\Pellaro.exe";  // unzipped by the fixture
    ASSERT_TRUE(WideFileExists(exe));
    EXPECT_TRUE(WideFileExists("C:\\pellaro-tests\\zip\\LICENSE.txt"));
    EXPECT_TRUE(WideFileExists("C:\\pellaro-tests\\zip\\README-Windows.txt"));
    EXPECT_TRUE(WideFileExists("C:\\pellaro-tests\\zip\\PolicyDefinitions\\en-US\\Pellaro.adml"));
    const std::string log = RunOnceAndReadLog(exe);
    EXPECT_NE(log.find("\tPortable : Yes\r\n"), std::string::npos) << log;
}
