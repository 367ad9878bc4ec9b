#include "actions/Removal_win.h"

#include "actions/FileUtils_win.h"
#include "actions/RemovalRules.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// A Startup-folder entry: the file its name stands for inside the folder,
// and only there.
bool DeleteStartupFile(const StartupLocation& location, const std::string& name, TKLog* log) {
    if (!IsSafeStartupName(name)) {
        LogAdd(log, "Refused to delete outside the Startup folder : " + name, kLogInfo);
        return false;
    }
    std::string folder = GetSpecialFolderPath(location.folder);
    if (folder.empty()) {
        LogAdd(log, "Startup folder not found, nothing deleted : " + name, kLogInfo);
        return false;
    }
    if (!folder.ends_with('\\')) folder += '\\';
    const std::string path = folder + name;
    FsRedirectionOff redirectionOff;
    WideDeleteFile(path);
    if (!WideFileExists(path)) return true;
    LogAdd(log, "Failed to delete : " + path, kLogInfo);
    return false;
}

}  // namespace

REGSAM RemovalKeyAccess(bool wow64) {
    return wow64 ? (KEY_READ | KEY_SET_VALUE | NativeView(wow64)) : KEY_ALL_ACCESS;
}

bool DeleteRunValue(HKEY root, const std::string& keyPath, const std::string& valueName, TKLog* log,
                    bool wow64) {
    RegKey key = OpenKey(root, keyPath, RemovalKeyAccess(wow64));
    if (!key) {
        LogAdd(log, "Unable to open " + std::string(RootKeyShortName(root)) + "\\" + keyPath,
               kLogInfo);
        return false;
    }
    const std::wstring name = Widen(valueName);
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
        LogAdd(log, "Key/value not found " + keyPath + "/" + valueName, kLogInfo);
        return true;
    }
    if (RegDeleteValueW(key.get(), name.c_str()) != ERROR_SUCCESS) {
        LogAdd(log, "Unable to delete key/value " + keyPath + "/" + valueName, kLogInfo);
        return false;
    }
    return true;
}

bool RemoveEntry(const TSuEntry& entry, TKLog* log, bool wow64) {
    LogAdd(log, "Removing : " + EntryToLine(entry), kLogInfo);
    const StartupLocation* location = FindLocation(entry.Location);  // exact tag
    if (!location) return false;
    if (location->kind == LocationKind::kFolder)
        return DeleteStartupFile(*location, entry.Name, log);
    const HKEY root =
        location->root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    return DeleteRunValue(root, location->keyPath, entry.Name, log, wow64);
}

}  // namespace pellaro
