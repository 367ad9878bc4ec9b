/*
 * Lists the display names under the current user's uninstall key and the machine's key, the
 * machine's key twice (without and with wow6432Node). Each key that opens gets a header line
 * naming it above its names. Any key or entry that cannot be opened adds an error line. Installed
 * and portable mode are decided from a fresh listing on every call.
 */
#include "app/InstalledPrograms_win.h"

#include <windows.h>

#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// The "DisplayName" of an uninstall entry when it is a string, else the
// entry's own key name.
std::string DisplayNameOf(HKEY entry, const std::wstring& subkeyName) {
    std::string name;
    if (ReadStringValue(entry, L"DisplayName", name) != StringValue::kFound) {
        name = Narrow(subkeyName);
    }
    return name;
}

void ListUninstallKey(HKEY root, const char* rootName, bool wow6432Node, bool reportMissing,
                      InstalledProgramList& out) {
    const std::string keyText = std::string(rootName) + "\\" + UninstallKeyPath(wow6432Node);
    // The names' count before this key. The header goes in at this index once the key has opened,
    // so it sits above this key's names: with 3 names already and 2 added, the header becomes
    // index 3 and the two names move to 4 and 5.
    const size_t header = out.names.size();
    const bool opened = ForEachUninstallEntry(
        root, wow6432Node,
        [&](const std::wstring& name, HKEY entry) {
            out.names.push_back(DisplayNameOf(entry, name));
        },
        [&](const std::wstring& name) {
            out.errors.push_back("Unable to open " + keyText + Narrow(name));
        });
    if (opened) {
        out.names.insert(out.names.begin() + static_cast<std::ptrdiff_t>(header), keyText);
    } else if (reportMissing) {
        out.errors.push_back("Unable to open " + keyText);
    }
}

}  // namespace

InstalledProgramList ListInstalledPrograms() {
    InstalledProgramList list;
    // The user's key is listed only when it exists; its absence is normal.
    ListUninstallKey(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", false, false, list);
    ListUninstallKey(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", false, true, list);
    // This view is reported as missing only when IsWow64() is true.
    ListUninstallKey(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", true, IsWow64(), list);
    return list;
}

bool IsProgramInstalled(const std::string& prefix) {
    return AnyNameStartsWith(ListInstalledPrograms().names, prefix);
}

bool IsPortableMode() { return !IsProgramInstalled(kInstalledPrefix); }

}  // namespace pellaro
