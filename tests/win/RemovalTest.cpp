#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "app/U_ZaltUtils.h"

using namespace pellaro;
using test::TemporaryValue;

namespace {

bool ValueExists(HKEY root, const char* path, REGSAM view, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, Widen(path).c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool found =
        RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

}  // namespace

TEST(RemoveEntry, EachRegistryTagInItsView) {
    const REGSAM v64 = KEY_WOW64_64KEY;
    const REGSAM v32 = KEY_WOW64_32KEY;
    const struct {
        const char* tag;
        HKEY root;
        const char* path;
        REGSAM view;
    } cases[] = {
        {"HKCU:Run", HKEY_CURRENT_USER, test::kRunPath, 0},
        {"HKCU:RunOnce", HKEY_CURRENT_USER, test::kRunOncePath, 0},
        {"HKLM:Run", HKEY_LOCAL_MACHINE, test::kRunPath, v64},
        {"HKLM:RunOnce", HKEY_LOCAL_MACHINE, test::kRunOncePath, v64},
        {"HKLM64:Run", HKEY_LOCAL_MACHINE, test::kRunPath, v32},
        {"HKLM64:RunOnce", HKEY_LOCAL_MACHINE, test::kRunOncePath, v32},
    };
    for (const auto& c : cases) {
        // The same name in the other view must survive.
        const REGSAM otherView = c.view == v32 ? v64 : v32;
        TemporaryValue target(c.root, c.path, c.view, "PT Remove/Me", "C:\\x.exe");
        TemporaryValue other(c.root, c.path, otherView, "PT Remove/Me", "C:\\x.exe");
        test::CapturingLog log;
        RemoveEntry({c.tag, "PT Remove/Me", "C:\\x.exe"}, log.get(), true);
        EXPECT_FALSE(ValueExists(c.root, c.path, c.view, L"PT Remove/Me")) << c.tag;
        if (c.root == HKEY_LOCAL_MACHINE) {
            EXPECT_TRUE(ValueExists(c.root, c.path, otherView, L"PT Remove/Me")) << c.tag;
        }
        ASSERT_EQ(log.get()->Lines().size(), 1u) << c.tag;
        EXPECT_TRUE(log.get()->Lines()[0].ends_with(std::string("\tRemoving : ") + c.tag +
                                                    "\tPT Remove/Me\tC:\\x.exe"));
    }
}

TEST(RemoveEntry, FailuresAreLoggedAndNothingElseHappens) {
    test::CapturingLog log;
    RemoveEntry({"HKCU:Run", "PT Gone", "C:\\gone.exe"}, log.get(), true);
    EXPECT_TRUE(log.get()->Lines()[0].ends_with(
        "\tKey/value not found SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run\\/PT Gone"));

    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Case", "C:\\c.exe");
    test::CapturingLog caseLog;
    RemoveEntry({"HKCU:run", "PT Case", "C:\\c.exe"}, caseLog.get(), true);
    EXPECT_EQ(caseLog.get()->Lines().size(), 1u) << "a tag in other case matches nothing";
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, test::kRunPath, 0, L"PT Case"));

    test::CapturingLog missingKey;
    DeleteRunValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\PellaroNoSuchKey\\run\\", "x", missingKey.get(),
                   true);
    EXPECT_TRUE(missingKey.get()->Lines()[0].ends_with(
        "\tUnable to open HKLM\\SOFTWARE\\PellaroNoSuchKey\\run\\"));
}

TEST(RemoveEntry, StartupFilesInTheFolderAndItsSubfoldersOnly) {
    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    CreateDirectoryW(Widen(folder + "\\PT Sub").c_str(), nullptr);
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT top.bat", "x"));
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT Sub\\PT inner.bat", "x"));
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT locked.bat", "x"));
    SetFileAttributesW(Widen(folder + "\\PT locked.bat").c_str(), FILE_ATTRIBUTE_READONLY);
    test::ScratchFolder outside("removal-outside");
    const std::string victim = outside.File("victim.exe", "MZ");

    test::CapturingLog log;
    RemoveEntry({"Startup (User)", "PT top.bat", folder + "\\PT top.bat"}, log.get(), true);
    RemoveEntry({"Startup (User)", "PT Sub\\PT inner.bat", "x"}, log.get(), true);
    RemoveEntry({"Startup (User)", "PT locked.bat", "x"}, log.get(), true);
    RemoveEntry({"Startup (User)", "PT already gone.bat", "x"}, log.get(), true);
    RemoveEntry({"Startup (User)",
                 "..\\..\\..\\..\\..\\..\\..\\pellaro-tests\\removal-outside\\victim.exe", "x"},
                log.get(), true);
    RemoveEntry({"Startup (Common)", victim, "x"}, log.get(), true);

    EXPECT_FALSE(WideFileExists(folder + "\\PT top.bat"));
    EXPECT_FALSE(WideFileExists(folder + "\\PT Sub\\PT inner.bat"));
    EXPECT_TRUE(WideFileExists(folder + "\\PT locked.bat")) << "Wine keeps read-only files";
    EXPECT_TRUE(WideFileExists(victim)) << "nothing outside the Startup folder is deleted";
    std::vector<std::string> messages;
    for (auto line = log.get()->Lines().rbegin(); line != log.get()->Lines().rend(); ++line) {
        const std::string message = line->substr(line->find('\t', line->find('\t') + 1) + 1);
        if (!StartsStr(message, "Removing : ")) messages.push_back(message);
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Failed to delete : " + folder + "\\PT locked.bat",
                  "Refused to delete outside the Startup folder : "
                  "..\\..\\..\\..\\..\\..\\..\\pellaro-tests\\removal-outside\\victim.exe",
                  "Refused to delete outside the Startup folder : " + victim}));
    SetFileAttributesW(Widen(folder + "\\PT locked.bat").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Widen(folder + "\\PT locked.bat").c_str());
    RemoveDirectoryW(Widen(folder + "\\PT Sub").c_str());
}
