// Removing one startup entry from its location, and putting a removed one
// back. Every removal is first recorded in the journal; every outcome goes
// to the log, nothing to the user.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/JournalFile_win.h"
#include "actions/RemovalJournal.h"
#include "app/U_Log.h"
#include "monitor/PloFct.h"

namespace pellaro {

// A registry value is recorded with its type and raw data, then deleted; a
// Startup-folder file is recorded, then moved into the "Removed" folder.
RemovalResult RemoveEntry(const TSuEntry& entry, RemovalReason reason, const JournalFile& journal,
                          TKLog* log, bool wow64);

// Puts a record's value back in its key and view with its type and data, or
// moves its file back, and forgets the record. A different value or file
// already in the place is overwritten only when `allowOverwrite` says so.
RestoreResult RestoreRecord(const RemovalRecord& record, const JournalFile& journal, TKLog* log,
                            const std::function<bool(const RemovalRecord&)>& allowOverwrite);

}  // namespace pellaro
