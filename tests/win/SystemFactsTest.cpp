/*
 * Checks system facts and file helpers in the environment these tests assume: a 32-bit process in
 * a 64-bit Windows prefix, run as administrator. The tests cover the version and TLS text, the
 * administrator decision on a token's groups, known folder paths and root key short names, and
 * file system redirection scopes. They also cover where the data folder goes, deleting and listing
 * folders, VirtualStore cleaning, shell launching, and detecting an installed copy through
 * Uninstall keys. Tests that write make their own scratch folders, files or uniquely named keys,
 * and remove what they make outside scratch folders.
 */
#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "app/InstalledPrograms_win.h"
#include "app/U_ZaltUtils.h"
#include "update/U_HTTP_Custo_win.h"

using namespace pellaro;

TEST(SystemFacts, ThePrefixIsA64BitWindowsAndWeAreItsAdministrator) {
    EXPECT_TRUE(IsWow64()) << "a 32-bit program in a 64-bit prefix runs under WOW64";
    EXPECT_TRUE(IsAdministrator());
    EXPECT_FALSE(IsOldWindows());
    // The pattern accepts a version such as 1.2 or 1.2.3, optionally followed by a space and text
    // in parentheses.
    EXPECT_TRUE(
        std::regex_match(GetWindowsVersionText(), std::regex(R"(\d+\.\d+(\.\d+)?( \(.+\))?)")))
        << GetWindowsVersionText();
    EXPECT_NE(GetSslVersionText(), "Not Available") << "Wine offers a TLS provider";
}

TEST(SystemFacts, DenyOnlyAdministratorsGroupCountsAsNoAdministrator) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    PSID users = nullptr;
    // Both SIDs have two subauthorities, the builtin domain and then the alias. They are freed
    // with FreeSid at the end of the test.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users));
    // TOKEN_GROUPS ends in a one-element array: room for a second group.
    std::vector<char> buffer(sizeof(TOKEN_GROUPS) + sizeof(SID_AND_ATTRIBUTES));
    // groups points into buffer, which holds exactly two SID_AND_ATTRIBUTES entries. GroupCount
    // must never go above 2 here.
    auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
    groups->GroupCount = 2;
    groups->Groups[0] = {users, SE_GROUP_ENABLED};
    // The second entry is reached by stepping past the declared one-element array into the extra
    // room the buffer reserves.
    SID_AND_ATTRIBUTES* second = &groups->Groups[0] + 1;
    *second = {admins, SE_GROUP_ENABLED};
    EXPECT_TRUE(GroupsGrantAdministrator(*groups));
    // The Administrators SID grants only while it is marked enabled. Marked deny-only, or cut off
    // by lowering GroupCount to 1, it no longer counts.
    second->Attributes = SE_GROUP_USE_FOR_DENY_ONLY;
    EXPECT_FALSE(GroupsGrantAdministrator(*groups)) << "filtered by User Account Control";
    groups->GroupCount = 1;
    EXPECT_FALSE(GroupsGrantAdministrator(*groups)) << "no Administrators group at all";
    FreeSid(admins);
    FreeSid(users);
}

TEST(SystemFacts, WellKnownFoldersAndRootNames) {
    EXPECT_TRUE(EndsText(GetSpecialFolderPath(KnownFolder::kStartupUser),
                         "\\Start Menu\\Programs\\StartUp"));
    EXPECT_TRUE(WideDirectoryExists(GetSpecialFolderPath(KnownFolder::kStartupCommon)));
    EXPECT_TRUE(EndsText(GetSpecialFolderPath(KnownFolder::kAppData), "\\AppData\\Roaming"));
    EXPECT_TRUE(EndsText(GetSpecialFolderPath(KnownFolder::kLocalAppData), "\\AppData\\Local"));
    // This is an exact comparison, so the environment must keep its 32-bit Program Files folder at
    // this path on C:.
    EXPECT_EQ(GetSpecialFolderPath(KnownFolder::kProgramFilesX86), "C:\\Program Files (x86)");
    EXPECT_EQ(GetSpecialFolderPath(KnownFolder::kNone), "");
    EXPECT_STREQ(RootKeyShortName(HKEY_CLASSES_ROOT), "HKCR");
    EXPECT_STREQ(RootKeyShortName(HKEY_CURRENT_USER), "HKCU");
    EXPECT_STREQ(RootKeyShortName(HKEY_LOCAL_MACHINE), "HKLM");
    EXPECT_STREQ(RootKeyShortName(HKEY_USERS), "HKUS");
    // A root with no short name gives an empty string. The four named roots map to four-letter
    // names, with HKEY_USERS given as HKUS.
    EXPECT_STREQ(RootKeyShortName(HKEY_CURRENT_CONFIG), "");
}

TEST(SystemFacts, RedirectionOffReachesTheNativeSystemFolder) {
    // A probe file written to the real System32 is invisible to a redirected
    // 32-bit process, which sees SysWOW64 there.
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::string probe = Narrow(windows) + "\\System32\\pellaro-redirection-probe.txt";
    const auto visible = [&] {
        return GetFileAttributesW(Widen(probe).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    {
        FsRedirectionOff off;
        ASSERT_TRUE(WriteFileAtomically(probe, "x"));
        { FsRedirectionOff nested; }
        EXPECT_TRUE(visible()) << "a nested scope leaves redirection off for the outer one";
    }
    EXPECT_FALSE(visible()) << "redirection is back on";
    DisableFsRedirection(true);
    EXPECT_TRUE(visible());
    // Trace: true, true, then false leaves redirection on, so one false undoes two trues and the
    // probe is hidden again.
    DisableFsRedirection(true);
    DisableFsRedirection(false);
    EXPECT_FALSE(visible()) << "calls are not counted";
    // Redirection is turned off again so that the delete reaches the probe in the native System32.
    FsRedirectionOff off;
    DeleteFileW(Widen(probe).c_str());
}

TEST(DataFolder, UnderApplicationDataOrElseTheProgramFolder) {
    test::ScratchFolder folder("datafolder");
    const std::string programFolder = "C:\\Programs\\Pellaro\\";
    // The result is a fixed vendor folder plus the program name under the given application data
    // folder. It is created and returned with a trailing backslash.
    EXPECT_EQ(DataFolderUnder(folder.Path(), programFolder, "Pellaro"),
              folder.Path() + "\\Dunmere\\Pellaro\\");
    EXPECT_TRUE(WideDirectoryExists(folder.Path() + "\\Dunmere\\Pellaro"));
    EXPECT_EQ(DataFolderUnder(folder.Path(), programFolder, "Pellaro"),
              folder.Path() + "\\Dunmere\\Pellaro\\")
        << "an existing folder is used as it is";
    // Application data that cannot hold folders (here: it is a file).
    EXPECT_EQ(DataFolderUnder(folder.File("not a folder"), programFolder, "Pellaro"),
              programFolder);
    EXPECT_EQ(DataFolderUnder("", programFolder, "Pellaro"), programFolder);

    // With a usable roaming AppData, the data folder lands under it, whatever program path is
    // passed.
    const std::string real = GetDataFolder("C:\\Apps\\Pellaro.exe", "Pellaro");
    EXPECT_EQ(real, GetSpecialFolderPath(KnownFolder::kAppData) + "\\Dunmere\\Pellaro\\");
}

TEST(DeleteFolderFiles, DeletesReadOnlyAndHiddenFilesAndSubfolders) {
    test::ScratchFolder scratch("deletefiles");
    const std::string root = scratch.Folder("data");
    const std::string readOnly = scratch.File("data\\white.lst");
    // Read-only, hidden and system attributes must not stop the delete. Root itself is expected to
    // be gone afterwards.
    SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Widen(scratch.File("data\\hidden.log")).c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    scratch.Folder("data\\sub");
    scratch.File("data\\sub\\inner.txt");
    // Saved so the test can check that the delete changes no attribute of the folder above root.
    const DWORD parentBefore = GetFileAttributesW(Widen(scratch.Path()).c_str());

    EXPECT_TRUE(DeleteFolderFiles(root, "*"));
    EXPECT_FALSE(WideDirectoryExists(root));
    EXPECT_EQ(GetFileAttributesW(Widen(scratch.Path()).c_str()), parentBefore)
        << "the parent folder's attributes stay as they were";
}

TEST(DeleteFolderFiles, AFileHeldOpenStaysAndSoDoesItsFolder) {
    test::ScratchFolder scratch("deletefiles-open");
    const std::string root = scratch.Folder("data");
    const std::string held = scratch.File("data\\held.log");
    scratch.File("data\\free.log");
    // Share mode 0 denies all sharing, so no other open or delete of held can succeed until
    // CloseHandle.
    HANDLE open =
        CreateFileW(Widen(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    // Called while held is open. free.log is still removed, and the folder stays because it is not
    // empty.
    DeleteFolderFiles(root, "*");
    CloseHandle(open);
    EXPECT_TRUE(WideFileExists(held));
    EXPECT_FALSE(WideFileExists(root + "\\free.log"));
    EXPECT_TRUE(WideDirectoryExists(root));
}

TEST(VirtualStore, OnlySpkFilesOfTheProgramFoldersCopyGo) {
    // Worked example: the program folder's path after its drive is placed under
    // LocalAppData\VirtualStore, keeping the trailing backslash.
    EXPECT_EQ(VirtualStoreFolder("C:\\Users\\u\\AppData\\Local", "C:\\Program Files\\Pellaro\\"),
              "C:\\Users\\u\\AppData\\Local\\VirtualStore\\Program Files\\Pellaro\\");
    const std::string programFolder = "C:\\pellaro-virtualstore-test\\";
    EXPECT_EQ(CleanVirtualStore(programFolder), "") << "no copy, nothing to clean";

    const std::string local = GetSpecialFolderPath(KnownFolder::kLocalAppData);
    const std::string store = local + "\\VirtualStore\\pellaro-virtualstore-test";
    CreateDirectoryW(Widen(local + "\\VirtualStore").c_str(), nullptr);
    CreateDirectoryW(Widen(store).c_str(), nullptr);
    WriteFileAtomically(store + "\\old.SPK", "x");
    WriteFileAtomically(store + "\\keep.txt", "x");
    // The store folder is returned with a trailing backslash. Only the .SPK file is removed, and
    // keep.txt stays.
    EXPECT_EQ(CleanVirtualStore(programFolder), store + "\\");
    EXPECT_FALSE(WideFileExists(store + "\\old.SPK"));
    EXPECT_TRUE(WideFileExists(store + "\\keep.txt"));
    DeleteFolderFiles(store, "*");
}

TEST(FolderListings, WalkSubfoldersAndCompareNamesWithoutCase) {
    test::ScratchFolder scratch("listings");
    const std::string a = scratch.File("a.EXE");
    scratch.File("b.txt");
    const std::string sub = scratch.Folder("sub");
    const std::string c = scratch.File("sub\\c.exe");
    const std::string setup = scratch.File("sub\\Setup.ini");
    scratch.Folder("sub.exe");  // a folder is never listed as a file

    std::vector<std::string> exes;
    // Subfolders are searched, and the extension matches without case, so a.EXE is listed. b.txt,
    // Setup.ini and the sub.exe folder are not.
    ListFilesWithExt(scratch.Path(), ".exe", exes);
    std::sort(exes.begin(), exes.end());
    EXPECT_EQ(exes, (std::vector<std::string>{a, c}));

    std::vector<std::string> folders;
    // Both subfolders come back as full paths under the root passed with its trailing backslash,
    // sub.exe included.
    ListSubfolders(scratch.Path() + "\\", folders);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{sub, scratch.Path() + "\\sub.exe"}));

    std::vector<std::string> found;
    // The name matches without case: SETUP.INI finds sub\Setup.ini one level down.
    FindFilesByName(scratch.Path(), "SETUP.INI", found);
    EXPECT_EQ(found, std::vector<std::string>{setup});
}

TEST(Shell, RunStartsAProgramAndFailsQuietlyOnAMissingOne) {
    test::ScratchFolder scratch("shellrun");
    const std::string marker = scratch.Path() + "\\marker.txt";
    ASSERT_TRUE(ShellRun("cmd.exe", "/c echo ran> \"" + marker + "\""));
    bool appeared = false;
    // cmd.exe writes the marker in its own process, so the test polls up to 200 times at 50 ms,
    // about 10 seconds, until the file is non-empty.
    for (int i = 0; i < 200 && !appeared; ++i, Sleep(50)) appeared = FileExistsNotEmpty(marker);
    EXPECT_TRUE(appeared);
    // A missing program or file makes ShellRun and ShellOpen return false.
    EXPECT_FALSE(ShellRun(scratch.Path() + "\\no such program.exe"));
    EXPECT_FALSE(ShellOpen(nullptr, "", scratch.Path() + "\\no such file.abc"));
}

TEST(InstalledPrograms, AnUninstallEntryMakesTheCopyInstalled) {
    const std::wstring base = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    const std::wstring named = base + L"PellaroTestEntry";
    const std::wstring bare = base + L"Dunmere Pellaro (test)";
    // Both keys are deleted first, so a leftover from an earlier run cannot make the copy look
    // installed.
    RegDeleteKeyW(HKEY_CURRENT_USER, named.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, bare.c_str());
    EXPECT_FALSE(IsProgramInstalled(kInstalledPrefix));
    // With no matching Uninstall entry, the copy counts as portable.
    EXPECT_TRUE(IsPortableMode());

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, named.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t name[] = L"dunmere PELLARO 1.0";
    // sizeof name includes the terminating null wide character in the stored REG_SZ data.
    RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   sizeof name);
    RegCloseKey(key);
    EXPECT_TRUE(IsProgramInstalled(kInstalledPrefix)) << "ASCII letters compare without case";
    RegDeleteKeyW(HKEY_CURRENT_USER, named.c_str());

    // Without "DisplayName" the key's own name counts.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, bare.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(IsProgramInstalled(kInstalledPrefix));
    // The list is expected to hold the HKLM Uninstall key path itself among its names.
    const InstalledProgramList list = ListInstalledPrograms();
    EXPECT_NE(
        std::find(list.names.begin(), list.names.end(),
                  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"),
        list.names.end());
    RegDeleteKeyW(HKEY_CURRENT_USER, bare.c_str());
    // Once the bare key is removed no matching entry remains, so the check turns false again.
    EXPECT_FALSE(IsProgramInstalled(kInstalledPrefix));
}
