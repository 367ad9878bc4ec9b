// Removing one startup entry from its location, and putting a removed one
// back. Every removal is first recorded in the journal; every outcome goes
// to the log, nothing to the user.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/RemovalJournal.h"
#include "app/U_Log.h"
#include "monitor/PloFct.h"

namespace pellaro {

// The journal file and the "Removed" folder of a data folder.
class JournalFile {
public:
    // `dataFolder` ends with a backslash.
    explicit JournalFile(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}
    std::string Path() const { return dataFolder_ + kJournalFileName; }
    std::string RemovedFolder() const { return dataFolder_ + kRemovedFolderName + "\\"; }
    // The records, oldest first; damaged ones are skipped and logged.
    std::vector<RemovalRecord> Load(TKLog* log) const;
    // In one step, like the lists.
    bool Save(const std::vector<RemovalRecord>& records) const;
    // Forgets the records, and their moved files with them.
    bool Forget(const std::vector<RemovalRecord>& records, TKLog* log) const;

private:
    std::string dataFolder_;
};

// Registry access for deleting a watched value: the 64-bit view on 64-bit
// Windows.
REGSAM RemovalKeyAccess(bool wow64);

enum class RemovalResult {
    kRemoved,       // gone now, or already gone
    kKept,          // refused, or the delete failed (logged)
    kNotJournaled,  // its record could not be written: nothing was removed (logged)
};

// A registry value is recorded with its type and raw data, then deleted; a
// Startup-folder file is recorded, then moved into the "Removed" folder.
RemovalResult RemoveEntry(const TSuEntry& entry, RemovalReason reason, const JournalFile& journal,
                          TKLog* log, bool wow64);

enum class RestoreResult { kRestored, kDeclined, kFailed };
// Puts a record's value back in its key and view with its type and data, or
// moves its file back, and forgets the record. A different value or file
// already in the place is overwritten only when `allowOverwrite` says so.
RestoreResult RestoreRecord(const RemovalRecord& record, const JournalFile& journal, TKLog* log,
                            const std::function<bool(const RemovalRecord&)>& allowOverwrite);

// The entry a record stands for, as the lists hold it.
TSuEntry RecordEntry(const RemovalRecord& record);

}  // namespace pellaro
