/*
 * Checks the file helpers against real paths and files in a scratch folder: which paths count as a
 * folder or a file, sizes of present, empty and missing files, the long-path form used to create
 * folders, and the version text read from an exe.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "actions/FileUtils_win.h"

using namespace pellaro;

TEST(FileUtils, DirectoryAndFileTests) {
    test::ScratchFolder folder("fileutils");
    const std::string file = folder.File("a.txt");
    const struct {
        std::string path;
        bool isDirectory;
        bool isFile;
    } cases[] = {
        {"C:", true, false},
        {"C:\\", true, false},
        {"C:\\windows", true, false},
        {"C:\\windows\\", false, false},  // a trailing backslash tests false
        {folder.Path(), true, false},
        {file, false, true},
        {folder.Path() + "\\missing.txt", false, false},
    };
    // Each path is checked both ways, and no case expects a path to be both a folder and a file.
    for (const auto& c : cases) {
        EXPECT_EQ(WideDirectoryExists(c.path), c.isDirectory) << c.path;
        EXPECT_EQ(WideFileExists(c.path), c.isFile) << c.path;
    }
}

TEST(FileUtils, EmptyFilesDoNotCountAsPresent) {
    test::ScratchFolder folder("fileutils-empty");
    // A file of zero bytes counts as absent here, even though it exists on disk.
    EXPECT_FALSE(FileExistsNotEmpty(folder.File("empty.lst", "")));
    EXPECT_TRUE(FileExistsNotEmpty(folder.File("full.lst", "line")));
    EXPECT_EQ(FileSize64(folder.File("five.txt", "12345")), 5u);
    // A missing file reports size 0, the same as an empty one.
    EXPECT_EQ(FileSize64(folder.Path() + "\\missing"), 0u);
}

TEST(FileUtils, CreateDirectoryUsesTheLongPathForm) {
    EXPECT_EQ(LongPathForm("\\\\server\\share\\new"), L"\\\\?\\UNC\\server\\share\\new");
    EXPECT_EQ(LongPathForm("C:\\Data\\new"), L"\\\\?\\C:\\Data\\new");
    test::ScratchFolder folder("fileutils-create");
    EXPECT_TRUE(WideCreateDirectory(folder.Path() + "\\one"));
    EXPECT_TRUE(WideDirectoryExists(folder.Path() + "\\one"));
    // Fails when the parent folder is missing, because only the last folder level is created.
    EXPECT_FALSE(WideCreateDirectory(folder.Path() + "\\missing\\two")) << "one level per call";
}

TEST(FileUtils, FileVersionText) {
    EXPECT_EQ(FileVersionText(test::PellaroExe()), "1.0.0.1");
    // A missing file gives this text, while a file with no version resource gives an empty string.
    EXPECT_EQ(FileVersionText("C:\\no\\such.exe"), "File not found");
    test::ScratchFolder folder("fileutils-version");
    EXPECT_EQ(FileVersionText(folder.File("plain.exe", "MZ not really")), "");
}
