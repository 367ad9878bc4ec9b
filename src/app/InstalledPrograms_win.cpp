#include "app/InstalledPrograms_win.h"

#include <windows.h>

#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr char kUninstallPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kUninstallPath32[] =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

RegKey OpenForReading(HKEY root, const std::string& path, REGSAM view) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, Widen(path).c_str(), 0, KEY_READ | view, &raw) != ERROR_SUCCESS) {
        return RegKey();
    }
    return RegKey(raw);
}

// The "DisplayName" of an uninstall entry when it is a string, else the
// entry's own key name.
std::string DisplayNameOf(HKEY entry, const std::wstring& subkeyName) {
    std::string name;
    if (ReadStringValue(entry, L"DisplayName", name) != StringValue::kFound) {
        name = Narrow(subkeyName);
    }
    return name;
}

void ListUninstallKey(HKEY root, const char* rootName, const char* path, bool reportMissing,
                      REGSAM view, InstalledProgramList& out) {
    const std::string prefix = std::string(rootName) + "\\";
    RegKey key = OpenForReading(root, path, view);
    if (!key) {
        if (reportMissing) out.errors.push_back("Unable to open " + prefix + path);
        return;
    }
    out.names.push_back(prefix + path);
    for (const std::wstring& subkeyName : SubkeyNames(key.get())) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(key.get(), subkeyName.c_str(), 0, KEY_READ | view, &raw) !=
            ERROR_SUCCESS) {
            out.errors.push_back("Unable to open " + prefix + path + Narrow(subkeyName));
            continue;
        }
        RegKey entry(raw);
        out.names.push_back(DisplayNameOf(entry.get(), subkeyName));
    }
}

}  // namespace

InstalledProgramList ListInstalledPrograms() {
    const bool wow64 = IsWow64();
    const REGSAM view = wow64 ? KEY_WOW64_64KEY : 0;
    InstalledProgramList list;
    // The user's key is listed only when it exists; its absence is normal.
    if (OpenForReading(HKEY_CURRENT_USER, kUninstallPath, view)) {
        ListUninstallKey(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kUninstallPath, true, view, list);
    }
    ListUninstallKey(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kUninstallPath, true, view, list);
    ListUninstallKey(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kUninstallPath32, wow64, view, list);
    return list;
}

bool IsProgramInstalled(const std::string& prefix) {
    return AnyNameStartsWith(ListInstalledPrograms().names, prefix);
}

bool IsPortableMode() { return !IsProgramInstalled(kInstalledPrefix); }

}  // namespace pellaro
