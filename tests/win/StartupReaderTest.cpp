/*
 * Tests how startup entries are turned into tab-separated lines of tag, name and data. ReadRunKey
 * lists a registry key's string values as stored. ReadStartupFolder lists a folder's files and
 * shortcut targets, subfolders included. ReadStartupLocations combines all locations, each with
 * its tag and registry view. Failures to open a key or read a shortcut go to the log. When a
 * RecurringProblems object is passed in and EndScan is called after each scan, a problem that
 * persists is logged once per appearance. The local helpers search the produced lines and pull the
 * message field out of captured log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RegistryFixture.h"
#include "TestSupport.h"
#include "app/LogEnvironment_win.h"
#include "app/U_ZaltUtils.h"
#include "monitor/LocationKey_win.h"
#include "monitor/PloFct.h"
#include "monitor/StartupReader_win.h"
#include "win32/Registry.h"
#include "monitor/WatchedLocations_win.h"

using namespace pellaro;
using test::TemporaryValue;

namespace {

// Matches whole lines only, so a check pins tag, name and data together, trailing spaces included.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Keeps every line that contains part anywhere, in the order produced. This lets a test pick out
// its own values among whatever else the real keys and folders hold.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

// Reduces each captured log line to the field GetField returns for index 2 with a tab separator.
// The assertions compare only that message text.
std::vector<std::string> Messages(const TKLog& log) {
    std::vector<std::string> messages;
    for (const std::string& line : log.Lines()) messages.push_back(GetField(line, 2, "\t"));
    return messages;
}

}  // namespace

TEST(ReadRunKey, StringValuesOfBothTypesTheDefaultOneIncludedAndUnicodeKept) {
    // Escaped UTF-8 bytes are used, so the name and path match only if reading keeps Unicode
    // intact end to end.
    const std::string japanese =
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // no Western code page has it
    TemporaryValue plain(HKEY_CURRENT_USER, test::kRunPath, 0, "PellaroTest Plain",
                         "\"C:\\Program Files\\Tool\\t.exe\" -q ");
    TemporaryValue expand(HKEY_CURRENT_USER, test::kRunPath, 0, "PellaroTest Expand",
                          "%WINDIR%\\x.exe", REG_EXPAND_SZ);
    TemporaryValue empty(HKEY_CURRENT_USER, test::kRunPath, 0, "PellaroTest Empty", "");
    TemporaryValue unicode(HKEY_CURRENT_USER, test::kRunPath, 0, "PellaroTest " + japanese,
                           "C:\\" + japanese + "\\app.exe");
    // An empty value name writes the key's default value. In the expected line it shows as an
    // empty name field between two tabs.
    TemporaryValue byDefault(HKEY_CURRENT_USER, test::kRunOncePath, 0, "", "C:\\default.exe");
    // The data is 5012 characters long: 12 for the prefix plus 5000 x's. The expected line holds
    // all of them, so any cut in the data fails the check.
    const std::string longData = "C:\\long.exe " + std::string(5000, 'x');
    TemporaryValue large(HKEY_CURRENT_USER, test::kRunPath, 0, "PellaroTest Large", longData);
    ASSERT_TRUE(plain.ok() && expand.ok() && empty.ok() && unicode.ok() && byDefault.ok() &&
                large.ok());

    std::vector<std::string> lines;
    // Entries 0 and 1 of StartupLocations() must be the Run and RunOnce paths that test::kRunPath
    // and test::kRunOncePath wrote to. Both reads append to the same vector.
    ReadRunKey("HKCU:Run", HKEY_CURRENT_USER, StartupLocations()[0].keyPath, true, nullptr, lines);
    ReadRunKey("HKCU:RunOnce", HKEY_CURRENT_USER, StartupLocations()[1].keyPath, true, nullptr,
               lines);
    EXPECT_TRUE(Has(lines, "HKCU:Run\tPellaroTest Plain\t\"C:\\Program Files\\Tool\\t.exe\" -q "))
        << "data exactly as stored";
    EXPECT_TRUE(Has(lines, "HKCU:Run\tPellaroTest Empty\t"));
    EXPECT_TRUE(
        Has(lines, "HKCU:Run\tPellaroTest " + japanese + "\tC:\\" + japanese + "\\app.exe"));
    EXPECT_TRUE(Has(lines, "HKCU:RunOnce\t\tC:\\default.exe"));
    EXPECT_TRUE(Has(lines, "HKCU:Run\tPellaroTest Large\t" + longData));
    // Matching is used rather than Has, so it also checks that exactly one line carries this name,
    // with %WINDIR% left in place.
    EXPECT_EQ(Matching(lines, "PellaroTest Expand"),
              std::vector<std::string>{"HKCU:Run\tPellaroTest Expand\t%WINDIR%\\x.exe"})
        << "REG_EXPAND_SZ as stored, unexpanded";
}

TEST(ReadRunKey, AMissingKeyIsLoggedWithItsPathAndAVanishedValueSkipped) {
    test::CapturingLog log;
    std::vector<std::string> lines;
    // The key path ends in a backslash, and the expected message repeats it as given after the
    // HKCU prefix.
    ReadRunKey("HKCU:Run", HKEY_CURRENT_USER, "SOFTWARE\\PellaroNoSuchKey\\run\\", true, log.get(),
               lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Messages(*log.get()),
              std::vector<std::string>{"Unable to open HKCU\\SOFTWARE\\PellaroNoSuchKey\\run\\"});
    // Scan after scan, a key that stays missing is logged once.
    RecurringProblems problems;
    // The three scans share one RecurringProblems and add a single message, so the log ends with
    // two. The first scan logs the still-missing key, and the next two stay quiet because the
    // problem persists across EndScan.
    for (int scan = 0; scan < 3; ++scan) {
        ReadRunKey("HKCU:Run", HKEY_CURRENT_USER, "SOFTWARE\\PellaroNoSuchKey\\run\\", true,
                   log.get(), lines, &problems);
        problems.EndScan();
    }
    EXPECT_EQ(Messages(*log.get()).size(), 2u);

    // A value listed, then gone before its data is read.
    TemporaryValue kept(HKEY_CURRENT_USER, test::kRunPath, 0, "PellaroTest Kept", "C:\\k.exe");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Widen(test::kRunPath).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The name list holds one value that does not exist and one that does. The missing one is
    // logged with the path prefix given and skipped, and the existing one still yields its line.
    AppendStringValues("HKCU:Run", key, "HKCU\\run\\", {L"PellaroTest Gone", L"PellaroTest Kept"},
                       log.get(), lines);
    RegCloseKey(key);
    EXPECT_EQ(lines, std::vector<std::string>{"HKCU:Run\tPellaroTest Kept\tC:\\k.exe"});
    EXPECT_EQ(Messages(*log.get()).front(), "Unable to read HKCU\\run\\PellaroTest Gone");
}

TEST(ReadStartupLocations, EachLocationWithItsTagAndEachViewInItsPlace) {
    // These flags open the native and the 32-bit registry views. The expected tags show the native
    // view read as HKLM and the 32-bit view read as HKLM64.
    const REGSAM v64 = KEY_WOW64_64KEY;
    const REGSAM v32 = KEY_WOW64_32KEY;
    TemporaryValue hkcuRun(HKEY_CURRENT_USER, test::kRunPath, 0, "PTL hkcu run", "C:\\1.exe");
    TemporaryValue hkcuOnce(HKEY_CURRENT_USER, test::kRunOncePath, 0, "PTL hkcu once", "C:\\2.exe");
    TemporaryValue native(HKEY_LOCAL_MACHINE, test::kRunPath, v64, "PTL native", "C:\\3.exe");
    TemporaryValue nativeOnce(HKEY_LOCAL_MACHINE, test::kRunOncePath, v64, "PTL native once",
                              "C:\\4.exe");
    TemporaryValue wow(HKEY_LOCAL_MACHINE, test::kRunPath, v32, "PTL wow", "C:\\5.exe");
    TemporaryValue wowOnce(HKEY_LOCAL_MACHINE, test::kRunOncePath, v32, "PTL wow once",
                           "C:\\6.exe");
    const std::string common = GetSpecialFolderPath(KnownFolder::kStartupCommon);
    const std::string user = GetSpecialFolderPath(KnownFolder::kStartupUser);
    ASSERT_TRUE(WriteFileAtomically(common + "\\PTL common.bat", "@echo off"));
    ASSERT_TRUE(WriteFileAtomically(user + "\\PTL user.cmd", "@echo off"));

    const std::vector<std::string> lines = ReadStartupLocations(nullptr, true);
    // The files are deleted right after the read, before any expectation, so they do not stay in
    // the real Startup folders when a check fails.
    DeleteFileW(Widen(common + "\\PTL common.bat").c_str());
    DeleteFileW(Widen(user + "\\PTL user.cmd").c_str());
    const std::vector<std::string> ours = Matching(lines, "\tPTL ");
    // EXPECT_EQ on vectors also compares order. The expected order is HKCU, then HKLM, then
    // HKLM64, each with Run before RunOnce, and then the common folder before the user's.
    EXPECT_EQ(ours, (std::vector<std::string>{
                        "HKCU:Run\tPTL hkcu run\tC:\\1.exe",
                        "HKCU:RunOnce\tPTL hkcu once\tC:\\2.exe",
                        "HKLM:Run\tPTL native\tC:\\3.exe",
                        "HKLM:RunOnce\tPTL native once\tC:\\4.exe",
                        "HKLM64:Run\tPTL wow\tC:\\5.exe",
                        "HKLM64:RunOnce\tPTL wow once\tC:\\6.exe",
                        "Startup (Common)\tPTL common.bat\t" + common + "\\PTL common.bat",
                        "Startup (User)\tPTL user.cmd\t" + user + "\\PTL user.cmd",
                    }));
    // With false as the second argument, no HKLM64 row may appear, even though the 32-bit values
    // written above still exist.
    const std::vector<std::string> on32 = ReadStartupLocations(nullptr, false);
    EXPECT_TRUE(Matching(on32, "HKLM64:").empty()) << "no HKLM64 rows on 32-bit Windows";
}

TEST(ReadStartupFolder, SubfoldersShortcutsAndWhatIsSkipped) {
    test::ScratchFolder scratch("startupfolder");
    const std::string root = scratch.Path();
    scratch.File("desktop.ini", "[.ShellClassInfo]");
    scratch.File("Notes.INI", "x");
    scratch.File("run me.bat", "@echo off");
    scratch.File("noextension", "x");
    scratch.Folder("Sub");
    scratch.File("Sub\\inner.exe", "MZ");
    scratch.Folder("AutorunsDisabled");
    scratch.File("AutorunsDisabled\\off.exe", "MZ");
    scratch.Folder("Sub\\autorunsdisabled.old");
    scratch.File("Sub\\autorunsdisabled.old\\off2.exe", "MZ");
    ASSERT_TRUE(test::CreateShortcut(root + "\\Editor.LNK", "C:\\windows\\notepad.exe", "-x"));
    ASSERT_TRUE(test::CreateShortcut(root + "\\Sub\\deep.lnk", "C:\\windows\\regedit.exe", ""));
    scratch.File("broken.lnk", "");
    ASSERT_TRUE(test::CreateShortcut(root + "\\no target.lnk", "", ""));

    test::CapturingLog log;
    std::vector<std::string> lines;
    ReadStartupFolder("Startup (User)", root, log.get(), lines);
    // Sorting removes any dependence on enumeration order. Byte order puts the upper-case Editor
    // and Sub lines before the lower-case noextension and run me.bat.
    std::sort(lines.begin(), lines.end());
    // Five lines remain out of the eleven files made. Both .ini files are left out. Folders whose
    // names start with autorunsdisabled are skipped in any letter case and at any depth. The empty
    // broken.lnk is only logged, and the shortcut without a target adds nothing.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    // Only the beginning of the Editor line is fixed. Whatever follows the target is not checked.
    EXPECT_TRUE(StartsText(lines[0], "Startup (User)\tEditor.LNK\tC:\\windows\\notepad.exe"));
    EXPECT_EQ(lines[1], "Startup (User)\tSub\\deep.lnk\tC:\\windows\\regedit.exe");
    EXPECT_EQ(lines[2], "Startup (User)\tSub\\inner.exe\t" + root + "\\Sub\\inner.exe");
    EXPECT_EQ(lines[3], "Startup (User)\tnoextension\t" + root + "\\noextension");
    EXPECT_EQ(lines[4], "Startup (User)\trun me.bat\t" + root + "\\run me.bat");
    EXPECT_EQ(Messages(*log.get()),
              std::vector<std::string>{"Unable to read shortcut : " + root + "\\broken.lnk"});

    // A name in a subfolder keeps its relative path. EntryLaunch resolves it against the real user
    // Startup folder, not against the scratch root that was read.
    const SplitCommandLine launch = EntryLaunch(LineToEntry(lines[1]));
    EXPECT_EQ(launch.file, GetSpecialFolderPath(KnownFolder::kStartupUser) + "\\Sub\\deep.lnk")
        << "run and remove address the file in its subfolder";
    EXPECT_EQ(launch.parameters, "");

    std::vector<std::string> none;
    // A disabled folder read directly, a missing folder and an empty path each add no line.
    ReadStartupFolder("Startup (User)", root + "\\AutorunsDisabled", nullptr, none);
    ReadStartupFolder("Startup (User)", root + "\\missing", nullptr, none);
    ReadStartupFolder("Startup (User)", "", nullptr, none);
    EXPECT_TRUE(none.empty());
}

// A shortcut that cannot be read is logged when it appears, not at every
// scan; gone and back, it is logged again. So is a key that was readable in
// between.
TEST(ReadStartupFolder, AnUnreadableShortcutIsLoggedOncePerAppearance) {
    test::ScratchFolder scratch("unreadable");
    const std::string broken = scratch.File("broken.lnk", "not a shortcut");
    test::CapturingLog log;
    RecurringProblems problems;
    // Each scan reads the folder and a missing key with the same RecurringProblems, then ends the
    // scan. That shared object decides what is logged from one scan to the next.
    const auto scan = [&] {
        std::vector<std::string> lines;
        ReadStartupFolder("Startup (User)", scratch.Path(), log.get(), lines, &problems);
        ReadRunKey("HKCU:Run", HKEY_CURRENT_USER, "SOFTWARE\\PellaroComesAndGoes", true, log.get(),
                   lines, &problems);
        problems.EndScan();
    };
    // With both problems present in all five scans, each is logged once, for two messages in all.
    for (int i = 0; i < 5; ++i) scan();
    const std::vector<std::string> once = {"Unable to open HKCU\\SOFTWARE\\PellaroComesAndGoes",
                                           "Unable to read shortcut : " + broken};
    EXPECT_EQ(Messages(*log.get()), once);

    DeleteFileW(Widen(broken).c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\PellaroComesAndGoes", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // With the shortcut deleted and the key created, both problems are gone, so these two scans
    // log nothing.
    scan();
    scan();
    EXPECT_EQ(Messages(*log.get()).size(), 2u) << "nothing to say while all is readable";

    scratch.File("broken.lnk", "not a shortcut");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\PellaroComesAndGoes");
    // Both problems come back, so each is logged once more. After three more scans the log holds
    // four messages.
    for (int i = 0; i < 3; ++i) scan();
    EXPECT_EQ(Messages(*log.get()).size(), 4u) << "back again: logged again, once";
}

// The read goes through the key its sign holds open; one deleted and made
// again between the sign and the read is read as it is now.
TEST(ReadRunKey, AKeyMadeAgainSinceItsSignIsReadAsItIsNow) {
    const std::string path = "SOFTWARE\\PellaroMadeAgain";
    const auto write = [&](const wchar_t* name) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const wchar_t data[] = L"C:\\x.exe";
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
        RegCloseKey(key);
    };
    write(L"PT Before");
    // KeySign takes a sign of the key, which the comment above says it holds open. The key is then
    // deleted with its tree and recreated with a different value before the read.
    ASSERT_TRUE(KeySign({HKEY_CURRENT_USER, path, NativeView(true)}, false, ~0ull));
    RegDeleteTreeW(HKEY_CURRENT_USER, Widen(path).c_str());
    write(L"PT After");
    std::vector<std::string> lines;
    ReadRunKey("HKCU:Run", HKEY_CURRENT_USER, path, true, nullptr, lines);
    // Only the value written after the key was made again is listed, not PT Before.
    EXPECT_EQ(lines, std::vector<std::string>{"HKCU:Run\tPT After\tC:\\x.exe"});
    // The held keys are released before the final delete of the tree.
    ReleaseHeldKeys();
    RegDeleteTreeW(HKEY_CURRENT_USER, Widen(path).c_str());
}

// Any enumeration error ends the walk over subkeys (an invalid handle fails
// at every index).
TEST(SubkeyNames, AnEnumerationErrorEndsTheWalk) {
    // The cast handle yields an empty list, while a real key such as HKLM\SOFTWARE yields names.
    // Together these show that the error ends the walk rather than the function always returning
    // nothing.
    EXPECT_TRUE(SubkeyNames(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7FFFFFF0))).empty());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_FALSE(SubkeyNames(key).empty());
    RegCloseKey(key);
}

// The fixture "startup_loop" links C:\pellaro-tests\loop\sub\back to its
// own parent folder from the Unix side.
TEST(ReadStartupFolder, AFolderLoopEnds) {
    std::vector<std::string> lines;
    ReadStartupFolder("Startup (User)", "C:\\pellaro-tests\\loop", nullptr, lines);
    EXPECT_EQ(lines,
              std::vector<std::string>{
                  "Startup (User)\tsub\\file.exe\tC:\\pellaro-tests\\loop\\sub\\file.exe"})
        << "the link is not entered";
}
