/*
 * Checks how a program's product name, company, version and bitness are found from several
 * sources: its own version resource and manifest, a crafted resource, a file with no resource, the
 * native system folder, uninstall entries in both registry views, and files shipped beside a
 * program. Inputs that the tests build, such as registry keys and scratch folders, are held by
 * scoped objects and removed when those objects go.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "version.h"
#include "update/U_RivuFct_win.h"

using namespace pellaro;

TEST(ProductIdentification, OurOwnExecutable) {
    const TDisplayedFileInfo info = GetDisplayedFileInfo(test::PellaroExe());
    EXPECT_EQ(info.Product, "Pellaro");
    EXPECT_EQ(info.Company, "Dunmere");
    EXPECT_EQ(GetProductVersion(test::PellaroExe(), info.Product), "1.0.0.1");
    // Set to true first, so the expected false proves that IsPE64 wrote it.
    bool is64 = true;
    EXPECT_TRUE(IsPE64(test::PellaroExe(), is64));
    EXPECT_FALSE(is64) << "a 32-bit image";
}

TEST(ProductIdentification, TheManifestCarriesTheBuildsVersion) {
    // Mapped as data and image resource only, so the module's code is never run while its
    // resources are read.
    HMODULE exe = LoadLibraryExW(Widen(test::PellaroExe()).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr);
    // Resource ID 1 is the manifest a process uses at start-up.
    HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    // The text is copied into a string before FreeLibrary, because the locked pointer points into
    // the mapped module.
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(exe, found))),
                               SizeofResource(exe, found));
    FreeLibrary(exe);
    // PELLARO_VERSION_TEXT is joined to the literal at compile time, so the manifest must carry
    // the build's exact version.
    EXPECT_NE(manifest.find("name=\"Dunmere.Pellaro\" version=\"" PELLARO_VERSION_TEXT "\""),
              std::string::npos)
        << manifest;
}

TEST(ProductIdentification, ACraftedVersionResource) {
    const std::string path = test::WindowsPathOf(PELLARO_VERSIONED_UNIX);
    const FileVersionInfoRec fields = ReadVersionInfo(path);
    EXPECT_EQ(fields.FileVersion, "2.3") << "\", \" reads as \".\"";
    const TDisplayedFileInfo info = GetDisplayedFileInfo(path);
    EXPECT_EQ(info.Product, "Acme Disk Cleaner");
    EXPECT_EQ(info.Company, "Acme Software") << "the copyright's holder";
    EXPECT_EQ(GetProductVersion(path, info.Product), "2.3")
        << "1.0.0.0 gives way to the numbers that FileVersion and ProductVersion share";
}

TEST(ProductIdentification, AFileWithoutAVersionResource) {
    const std::string path = test::WindowsPathOf(PELLARO_IDLE_UNIX);
    const TDisplayedFileInfo info = GetDisplayedFileInfo(path);
    EXPECT_EQ(info.Product, "pellaro_idle");
    EXPECT_EQ(info.Company, "");
    EXPECT_EQ(GetProductVersion(path, info.Product), "");
    bool is64 = true;
    // A path that does not exist makes IsPE64 fail.
    EXPECT_FALSE(IsPE64(test::PellaroExe() + ".missing", is64));
}

TEST(ProductIdentification, SystemFilesAreReadFromTheNativeFolder) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW gives System32, which a 32-bit process sees redirected; NativeSystemPath
    // must send it to sysnative instead.
    const std::string notepad = Narrow(system) + "\\notepad.exe";
    EXPECT_NE(NativeSystemPath(notepad).find("\\sysnative\\notepad.exe"), std::string::npos)
        << NativeSystemPath(notepad);
    // A folder merely named system32 elsewhere is left unchanged.
    EXPECT_EQ(NativeSystemPath("C:\\Tools\\system32\\x.exe"), "C:\\Tools\\system32\\x.exe");
}

namespace {

// An uninstall entry in one view of HKEY_LOCAL_MACHINE, removed afterwards.
class UninstallEntryKey {
public:
    // The view flag is ORed into the access mask, so the key is made in that view only; each size
    // counts the terminating null in bytes, e.g. "17.5.0" gives 7 wide characters, or 14 bytes.
    UninstallEntryKey(REGSAM view, const wchar_t* name, const wchar_t* displayName,
                      const wchar_t* version)
        : view_(view),
          path_(std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + name) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_WRITE | view_,
                        nullptr, &key, nullptr);
        RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(displayName),
                       static_cast<DWORD>((wcslen(displayName) + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Deleted in the same view it was created in; the key has no subkeys, so one call removes it.
    ~UninstallEntryKey() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), view_, 0); }

private:
    // Kept so the destructor deletes from the view that the constructor wrote.
    REGSAM view_;
    std::wstring path_;
};

}  // namespace

// One subkey name in both views with different versions: the expected 17.6.0 shows that the newer
// one wins.
TEST(ProductIdentification, ProductCodesTakeTheNewerVersionOfBothViews) {
    UninstallEntryKey native(KEY_WOW64_64KEY, L"PellaroTestKLite", L"K-Daro Codec Pack 17.5.0",
                             L"17.5.0");
    UninstallEntryKey wow(KEY_WOW64_32KEY, L"PellaroTestKLite", L"K-Daro Codec Pack 17.6.0",
                          L"17.6.0");
    const TDisplayedFileInfo info = GetDisplayedFileInfo("KLITE");
    EXPECT_EQ(info.Product, "K-Daro Codec Pack");
    EXPECT_EQ(info.Company, "K-Daro Codec Pack Team");
    EXPECT_EQ(GetProductVersion("KLITE", info.Product), "17.6.0");
    // No 64-bit entry exists, so the version is empty.
    EXPECT_EQ(GetProductVersion("KLITE64", ""), "") << "no 64-bit pack installed";
}

TEST(ProductIdentification, VersionsReadFromTheProductsOwnFiles) {
    test::ScratchFolder folder("product-files");
    const std::string versioned = test::WindowsPathOf(PELLARO_VERSIONED_UNIX);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(versioned, bytes));
    // The versioned image with this text appended; the expected result puts the number after "r"
    // in the version's fourth field.
    const std::string dosbox = folder.File("dosbox.exe", bytes + "DOSBox %s r4485");
    EXPECT_EQ(GetProductVersion(dosbox, "DOSBox"), "1.0.0.4485");

    const std::string tor = folder.File("firefox.exe", bytes);
    folder.Folder("TorBrowser");
    folder.Folder("TorBrowser\\Docs");
    // The version comes from the first line of the changelog under TorBrowser\Docs beside the
    // program.
    folder.File("TorBrowser\\Docs\\changelog.txt", "Tor Browser 13.0.1 - October 2023\r\n * x\r\n");
    EXPECT_EQ(GetProductVersion(tor, "Tor Browser"), "13.0.1");
}

TEST(ProductIdentification, AnAirApplicationAndExactAudioCopy) {
    test::ScratchFolder folder("product-air");
    std::string bytes;
    ASSERT_TRUE(
        ReadFileBytes(test::WindowsPathOf(PELLARO_IDLE_UNIX), bytes));  // no version resource
    const std::string app = folder.File("acmeair.exe", bytes);
    folder.Folder("META-INF");
    folder.Folder("META-INF\\AIR");
    folder.File("META-INF\\AIR\\application.xml",
                "<application><name>Acme Air Player</name>"
                "<versionNumber>3.2.1</versionNumber></application>");
    EXPECT_EQ(GetProductName(app), "Acme Air Player");
    EXPECT_EQ(GetProductVersion(app, ""), "3.2.1");

    folder.Folder("Exact Audio Copy");
    // Only the folder name "Exact Audio Copy" sets this file apart, and the company expected for
    // it is a fixed text.
    const std::string eac = folder.File("Exact Audio Copy\\EAC.exe", bytes);
    EXPECT_EQ(GetCompanyName(eac), "exactaudiocopy.de");
}
