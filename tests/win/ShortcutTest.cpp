/*
 * Checks shortcut reading. ShortcutTarget returns a .lnk file's target without its arguments and
 * throws on an empty, malformed or missing file. ReadShortcut fills a ShortcutInfo whose
 * ShortcutPath is set first, and leaves the fields empty instead of throwing.
 * CorrectProgramFilesX86 is expected to move an x86 path to its native sibling only when the x86
 * file is absent and the native one exists, both when called directly and through a shortcut into
 * the real 32-bit Program Files folder. A target under the Windows Installer folder that the
 * installer does not know comes back unchanged.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "actions/Shortcut_win.h"
#include "app/U_ZaltUtils.h"

using namespace pellaro;

TEST(Shortcut, TargetWithoutItsArguments) {
    test::ScratchFolder folder("shortcut");
    const std::string lnk = folder.Path() + "\\notepad.lnk";
    ASSERT_TRUE(test::CreateShortcut(lnk, "C:\\windows\\notepad.exe", "/p C:\\x.txt"));
    EXPECT_TRUE(SameTextAscii(ShortcutTarget(lnk), "C:\\windows\\notepad.exe"))
        << ShortcutTarget(lnk);
    // ReadShortcut reads the file named in info.ShortcutPath, so that field must be set before the
    // call. The arguments come back in their own field, apart from the target.
    ShortcutInfo info;
    info.ShortcutPath = lnk;
    ReadShortcut(info);
    EXPECT_EQ(info.Arguments, "/p C:\\x.txt");
}

TEST(Shortcut, UnreadableFilesRaise) {
    test::ScratchFolder folder("shortcut-bad");
    EXPECT_THROW(ShortcutTarget(folder.File("empty.lnk", "")), std::exception);
    EXPECT_THROW(ShortcutTarget(folder.File("garbage.lnk", "this is no shortcut")), std::exception);
    EXPECT_THROW(ShortcutTarget(folder.Path() + "\\missing.lnk"), std::exception);
    ShortcutInfo info;
    info.ShortcutPath = folder.Path() + "\\empty.lnk";
    ReadShortcut(info);  // no raise: the fields stay empty
    EXPECT_EQ(info.Target, "");
}

TEST(Shortcut, ProgramFilesX86CorrectionOnlyWhenTheOtherFileExists) {
    test::ScratchFolder folder("shortcut-x86");
    const std::string x86 = folder.Folder("Apps (x86)");
    folder.Folder("Apps");
    folder.Folder("Apps\\Vendor");
    const std::string native = folder.File("Apps\\Vendor\\tool.exe", "MZ");
    const std::string missing = x86 + "\\Vendor\\tool.exe";
    // Worked case: missing is <x86>\Vendor\tool.exe, which does not exist, and the same relative
    // path under the sibling Apps folder does exist. So the Apps path is returned.
    EXPECT_EQ(CorrectProgramFilesX86(missing, x86), native);
    EXPECT_EQ(CorrectProgramFilesX86(x86 + "\\Vendor\\gone.exe", x86), x86 + "\\Vendor\\gone.exe")
        << "neither exists: unchanged";
    folder.Folder("Apps (x86)\\Vendor");
    const std::string present = folder.File("Apps (x86)\\Vendor\\tool.exe", "MZ");
    EXPECT_EQ(CorrectProgramFilesX86(present, x86), present) << "the target exists";
    EXPECT_EQ(CorrectProgramFilesX86("D:\\Other\\tool.exe", x86), "D:\\Other\\tool.exe");

    // Through a real shortcut and the real 32-bit Program Files folder.
    const std::string programFiles = "C:\\Program Files\\PellaroTestVendor";
    CreateDirectoryW(Widen(programFiles).c_str(), nullptr);
    WriteFileAtomically(programFiles + "\\tool.exe", "MZ");
    const std::string lnk = folder.Path() + "\\tool.lnk";
    ASSERT_TRUE(test::CreateShortcut(
        lnk, GetSpecialFolderPath(KnownFolder::kProgramFilesX86) + "\\PellaroTestVendor\\tool.exe",
        ""));
    // The shortcut names the tool under the 32-bit Program Files folder, where it was never
    // written. The target read back is the copy under C:\Program Files, the one that exists.
    EXPECT_TRUE(SameTextAscii(ShortcutTarget(lnk), programFiles + "\\tool.exe"))
        << ShortcutTarget(lnk);
    DeleteFolderFiles(programFiles, "*");
}

TEST(Shortcut, InstallerTargetThatWindowsInstallerDoesNotKnowStaysAsRead) {
    test::ScratchFolder folder("shortcut-msi");
    const std::string target =
        "C:\\windows\\Installer\\{11111111-2222-3333-4444-555555555555}\\icon.exe";
    const std::string lnk = folder.Path() + "\\advertised.lnk";
    ASSERT_TRUE(test::CreateShortcut(lnk, target, ""));
    EXPECT_TRUE(SameTextAscii(ShortcutTarget(lnk), target)) << ShortcutTarget(lnk);
    EXPECT_TRUE(SameTextAscii(ReadAdvertisedShortcut(lnk).target, target));
}
