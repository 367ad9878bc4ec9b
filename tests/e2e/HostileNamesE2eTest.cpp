// Names and commands that hold the separators of our own files, with the
// real exe: they are warned about, black-listed and removed like any other,
// and they plant nothing in the black list.
#include <gtest/gtest.h>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "lists/ListFile.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Waits for the warning, presses "Add to Blacklist" and waits until the
// warning has gone; false when none came.
bool BlackListFromTheWarning(DWORD processId) {
    HWND warning = WaitForTopWindow("New entry detected !", 8000, processId);
    return warning && WaitUntil([&] { return ClickButton(warning, "Add to Blacklist"); }, 5000) &&
           WaitUntil([&] { return !FindTopWindow("New entry detected !", processId); }, 5000);
}

// Waits until the value is gone, noting whether a warning showed meanwhile.
bool GoneWithoutAWarning(const std::string& name, DWORD processId) {
    bool asked = false;
    const bool gone = WaitUntil(
        [&] {
            asked = asked || FindTopWindow("New entry detected !", processId) != nullptr;
            return !test::UserRunValueExists(name);
        },
        8000);
    return gone && !asked;
}

}  // namespace

TEST(HostileNamesE2e, SeparatorsInANameOrACommandChangeNothingElse) {
    for (const char* file : {"white.lst", "black.lst"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
    test::InstalledMark installed;
    test::ProgramCopy program("hostile", false);
    // Another program's entry, which a planted line would name.
    test::TemporaryValue bystander(HKEY_CURRENT_USER, test::kRunPath, 0, "PT AV", "C:\\av.exe");
    const std::string tabName = "PT Tab\tName";
    const std::string injector = "PT Injector";
    const std::string injected = "C:\\u.exe\r\nHKCU:Run\tPT AV\tC:\\av.exe";
    {
        Process pellaro = Launch(program.Path(), {});
        HWND window = WaitForFirstScan(pellaro.id);
        ASSERT_NE(window, nullptr);
        {
            test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, tabName, "C:\\t.exe");
            ASSERT_TRUE(BlackListFromTheWarning(pellaro.id));
            EXPECT_TRUE(WaitUntil([&] { return !test::UserRunValueExists(tabName); }, 5000));
        }
        {
            test::TemporaryValue again(HKEY_CURRENT_USER, test::kRunPath, 0, tabName, "C:\\t.exe");
            EXPECT_TRUE(GoneWithoutAWarning(tabName, pellaro.id)) << "back: removed, no question";
        }
        {
            test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, injector, injected);
            ASSERT_TRUE(BlackListFromTheWarning(pellaro.id));
            EXPECT_TRUE(WaitUntil([&] { return !test::UserRunValueExists(injector); }, 5000));
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForExit(pellaro, 20000), 0u);
    }
    std::string black;
    ReadTextFile(test::DataFolder() + "black.lst", black);
    EXPECT_EQ(ParseListText(black),
              (std::vector<std::string>{"HKCU:Run\tPT Tab\x1BtName\tC:\\t.exe",
                                        "HKCU:Run\tPT Injector\tC:\\u.exe\x1Br\x1BnHKCU:Run\x1BtPT "
                                        "AV\x1BtC:\\av.exe"}))
        << "one line each, nothing planted";

    // After a restart the lists are read back: no other entry is touched,
    // and the injector, written again, goes without a question.
    Process pellaro = Launch(program.Path(), {});
    HWND window = WaitForFirstScan(pellaro.id);
    ASSERT_NE(window, nullptr);
    {
        test::TemporaryValue again(HKEY_CURRENT_USER, test::kRunPath, 0, injector, injected);
        EXPECT_TRUE(GoneWithoutAWarning(injector, pellaro.id));
    }
    EXPECT_TRUE(test::UserRunValueExists("PT AV")) << "the bystander is untouched";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(pellaro, 20000), 0u);
    DeleteFileW(Widen(test::DataFolder() + "black.lst").c_str());
}
