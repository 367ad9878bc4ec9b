/*
 * Implements the Windows guard store mostly by forwarding. Location reads go to the location
 * reader, with the program checker paused for as long as each read lasts. Removal and restore go
 * to the journal-backed removal code, and data files are read and written in the data folder found
 * from the program's path. ReadChangedEntries consumes the notified-only flag, so one
 * ReadNotifiedOnlyNext call shapes exactly one scan. Reading or writing a data file that fails
 * raises Win32Error, which carries the path and the system error.
 */
#include "monitor/GuardStore_win.h"

#include <windows.h>

#include <utility>

#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "app/AppInfo.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/WatchedLocations_win.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"

namespace pellaro {

std::vector<std::string> WinGuardStore::ReadEntries(TKLog* log) {
    // The Pause object lives until the function returns, so the checker's checks stay off for the
    // whole read and resume on every exit path.
    const ProgramChecker::Pause noChecks(checker_);
    return reader_.Read(log, wow64_, &problems_);
}

std::optional<std::vector<std::string>> WinGuardStore::ReadChangedEntries(TKLog* log) {
    const ProgramChecker::Pause noChecks(checker_);
    // std::exchange passes the flag's current value and clears it in one step: after one
    // notified-only scan, the next changed-read asks every sign again.
    return reader_.ReadIfChanged(log, wow64_, &problems_, std::exchange(notifiedOnly_, false));
}

std::vector<std::string> WinGuardStore::LocationTags() {
    std::vector<std::string> tags;
    for (const StartupLocation& location : StartupLocations()) {
        // Rows marked for 64-bit machines only are left out unless wow64_ is set, so the tags
        // match the locations the reader actually reads on this machine.
        if (!location.only64Bit || wow64_) tags.push_back(location.tag);
    }
    return tags;
}

RemovalResult WinGuardStore::Remove(const TSuEntry& entry, RemovalReason reason, TKLog* log) {
    return RemoveEntry(entry, reason, journal_, log, wow64_);
}

RestoreResult WinGuardStore::Restore(
    const RemovalRecord& record, TKLog* log,
    const std::function<bool(const RemovalRecord&)>& allowOverwrite) {
    return RestoreRecord(record, journal_, log, allowOverwrite);
}

// An empty file is there all the same: an empty snapshot says that the
// last run knew no entry.
std::optional<std::string> WinGuardStore::ReadDataFile(const char* fileName) {
    const std::string path = GetDataFolder(programPath_, kAppTitle) + fileName;
    if (!WideFileExists(path)) return std::nullopt;
    std::string text;
    // A file that exists but cannot be read is an error, unlike a missing file; GetLastError is
    // taken straight after the failed read so it still holds that read's reason.
    if (!ReadTextFile(path, text)) throw Win32Error("Unable to read " + path, GetLastError());
    return text;
}

// The data folder is looked up anew at every save: it may have gone.
void WinGuardStore::WriteDataFile(const char* fileName, const std::string& text) {
    const std::string path = GetDataFolder(programPath_, kAppTitle) + fileName;
    if (!WriteTextFile(path, text)) throw Win32Error("Unable to save " + path, GetLastError());
}

}  // namespace pellaro
