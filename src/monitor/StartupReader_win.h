// Reads the watched locations into entry lines: the Run and RunOnce keys
// and the two Startup folders.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "app/U_Log.h"
#include "monitor/PloFct.h"

namespace pellaro {

// The watched keys that could not be opened at the last try. A key that
// stays unopenable (a RunOnce key that does not exist, say) is logged once,
// not at every scan: every 2000 ms it would push the log's history out.
class UnopenedKeys {
public:
    // True when the key was openable (or unknown) until now.
    bool FirstFailure(const std::string& keyText) { return keys_.insert(keyText).second; }
    void Opened(const std::string& keyText) { keys_.erase(keyText); }

private:
    std::set<std::string> keys_;
};

// Every location in table order; the two "HKLM64" keys only on 64-bit
// Windows. Each location's text is logged (Verbose) before it is read.
std::vector<std::string> ReadStartupLocations(TKLog* log, bool wow64,
                                              UnopenedKeys* unopened = nullptr);

// What to hand to the shell for an entry, with the two Startup folders
// looked up now.
std::string EntryLaunchPath(const TSuEntry& entry);

// Registry access for reading a watched key: the 64-bit view on 64-bit
// Windows. Watched keys are only read here, never created.
REGSAM WatchedKeyAccess(bool wow64);

void ReadRunKey(const std::string& tag, HKEY root, const std::string& keyPath, bool wow64,
                TKLog* log, std::vector<std::string>& lines, UnopenedKeys* unopened = nullptr);
// Appends tag, TAB, name, TAB, data for each REG_SZ value of the list, read
// one by one. A value gone since it was listed is skipped with one log line.
void AppendStringValues(const std::string& tag, HKEY key, const std::string& keyText,
                        const std::vector<std::wstring>& names, TKLog* log,
                        std::vector<std::string>& lines);

// One Startup folder and its subfolders; entries in a subfolder carry their
// path relative to the Startup folder in their name.
void ReadStartupFolder(const std::string& tag, const std::string& folderPath, TKLog* log,
                       std::vector<std::string>& lines);

}  // namespace pellaro
