// The built Pellaro.exe, and copies of it in folders of their own: each
// copy has its own one-instance rule and its own "settings.ini".
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

namespace pellaro::test {

// A Unix path as Wine sees it: drive Z: is the Unix root.
inline std::string WindowsPathOf(std::string unixPath) {
    std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
    return "Z:" + unixPath;
}

inline std::string PellaroExe() { return WindowsPathOf(PELLARO_EXE_UNIX); }

// The data folder of an installed copy, with its trailing backslash: its
// lists, settings copy and log.
inline std::string DataFolder() {
    return GetSpecialFolderPath(KnownFolder::kAppData) + "\\Dunmere\\Pellaro\\";
}

// Makes the data folder; a portable copy's exit removes it when it holds
// nothing but the log.
inline void MakeDataFolder() {
    CreateDirectoryW(Widen(GetSpecialFolderPath(KnownFolder::kAppData) + "\\Dunmere").c_str(),
                     nullptr);
    CreateDirectoryW(Widen(DataFolder()).c_str(), nullptr);
}

// A text file as the program reads it; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
    std::string text;
    ReadTextFile(path, text);
    return text;
}

// C:\pellaro-tests\programs\<name>\Pellaro.exe, removed with its folder.
// Its first start scans quietly: the snapshot an earlier test's copy left in
// the shared data folder goes, so entries of that test are not "new since
// the last run". Later starts of the same copy judge against what it saved.
class ProgramCopy {
public:
    // With `settingsIni` the copy is no first run: it finds its settings.
    ProgramCopy(const std::string& name, bool settingsIni)
        : folder_("C:\\pellaro-tests\\programs\\" + name) {
        DeleteFileW(Widen(DataFolder() + "snapshot.lst").c_str());
        CreateDirectoryW(L"C:\\pellaro-tests", nullptr);
        CreateDirectoryW(L"C:\\pellaro-tests\\programs", nullptr);
        DeleteFolderFiles(folder_, "*");
        CreateDirectoryW(Widen(folder_).c_str(), nullptr);
        CopyFileW(Widen(PellaroExe()).c_str(), Widen(Path()).c_str(), FALSE);
        if (settingsIni) WriteFileAtomically(SettingsIni(), "[Settings]\r\nPortable=Yes\r\n");
    }
    ~ProgramCopy() { DeleteFolderFiles(folder_, "*"); }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    std::string Path() const { return folder_ + "\\Pellaro.exe"; }
    std::string Folder() const { return folder_ + "\\"; }
    std::string SettingsIni() const { return folder_ + "\\settings.ini"; }

private:
    std::string folder_;
};

// Makes every copy "installed" for its lifetime: an uninstall entry whose
// display name begins with "Dunmere Pellaro", and a recorded program path
// (so no copy takes its start for a first run).
class InstalledMark {
public:
    InstalledMark() {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kEntry, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            const wchar_t name[] = L"Dunmere Pellaro (tests)";
            RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                           sizeof name);
            RegCloseKey(key);
        }
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Dunmere", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const wchar_t path[] = L"C:\\recorded\\by\\tests.exe";
            RegSetValueExW(key, L"Pellaro", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                           sizeof path);
            RegCloseKey(key);
        }
    }
    ~InstalledMark() { RegDeleteKeyW(HKEY_CURRENT_USER, kEntry); }
    InstalledMark(const InstalledMark&) = delete;
    InstalledMark& operator=(const InstalledMark&) = delete;

private:
    static constexpr wchar_t kEntry[] =
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PellaroTestsInstalled";
};

}  // namespace pellaro::test
