#include <gtest/gtest.h>

#include "TestSupport.h"
#include "update/U_RivuFct_win.h"

using namespace pellaro;

namespace {

std::string WinePath(std::string unixPath) {
    std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
    return "Z:" + unixPath;
}

}  // namespace

TEST(ProductIdentification, OurOwnExecutable) {
    const TDisplayedFileInfo info = GetDisplayedFileInfo(test::PellaroExe());
    EXPECT_EQ(info.Product, "Pellaro");
    EXPECT_EQ(info.Company, "Dunmere");
    EXPECT_EQ(GetProductVersion(test::PellaroExe(), info.Product), "1.0.0.1");
    bool is64 = true;
    EXPECT_TRUE(IsPE64(test::PellaroExe(), is64));
    EXPECT_FALSE(is64) << "a 32-bit image";
}

TEST(ProductIdentification, ACraftedVersionResource) {
    const std::string path = WinePath(PELLARO_VERSIONED_UNIX);
    const FileVersionInfoRec fields = ReadVersionInfo(path);
    EXPECT_EQ(fields.FileVersion, "2.3") << "\", \" reads as \".\"";
    const TDisplayedFileInfo info = GetDisplayedFileInfo(path);
    EXPECT_EQ(info.Product, "Acme Disk Cleaner");
    EXPECT_EQ(info.Company, "Acme Software") << "the copyright's holder";
    EXPECT_EQ(GetProductVersion(path, info.Product), "2.3")
        << "1.0.0.0 gives way to the numbers that FileVersion and ProductVersion share";
}

TEST(ProductIdentification, AFileWithoutAVersionResource) {
    const std::string path = WinePath(PELLARO_IDLE_UNIX);
    const TDisplayedFileInfo info = GetDisplayedFileInfo(path);
    EXPECT_EQ(info.Product, "pellaro_idle");
    EXPECT_EQ(info.Company, "");
    EXPECT_EQ(GetProductVersion(path, info.Product), "");
    bool is64 = true;
    EXPECT_FALSE(IsPE64(test::PellaroExe() + ".missing", is64));
}

TEST(ProductIdentification, SystemFilesAreReadFromTheNativeFolder) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::string notepad = Narrow(system) + "\\notepad.exe";
    EXPECT_NE(NativeSystemPath(notepad).find("\\sysnative\\notepad.exe"), std::string::npos)
        << NativeSystemPath(notepad);
    EXPECT_EQ(NativeSystemPath("C:\\Tools\\system32\\x.exe"), "C:\\Tools\\system32\\x.exe");
}
