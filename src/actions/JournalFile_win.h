// The removal journal as a file in the data folder, with its "Removed"
// folder, and the rule that a removal's record is written before anything
// is removed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/RemovalJournal.h"
#include "app/U_Log.h"
#include "monitor/PloFct.h"

namespace pellaro {

// The journal file and the "Removed" folder of a data folder. The journal
// is input like any file another program can write: every record is
// checked (RecordFault) before anything it names is touched.
class JournalFile {
public:
    // `dataFolder` ends with a backslash.
    explicit JournalFile(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}
    std::string Path() const { return dataFolder_ + kJournalFileName; }
    std::string BackupPath() const { return Path() + ".bak"; }
    std::string RemovedFolder() const { return dataFolder_ + kRemovedFolderName + "\\"; }
    // The journal as stored; damaged records are skipped and logged (once
    // per change of their number). A file whose first line does not name
    // the journal is kept aside as "removed.journal.bak" and never written
    // over. False when the file can be neither read nor kept aside: then
    // nothing may be recorded.
    bool Load(JournalText& journal, TKLog* log) const;
    // The records alone, oldest first.
    std::vector<RemovalRecord> Records(TKLog* log) const;
    // In one step, like the lists.
    bool Save(const JournalText& journal) const;
    // Forgets the records, and their moved files with them.
    bool Forget(const std::vector<RemovalRecord>& records, TKLog* log) const;
    // Whether a file record's moved copy is still in the "Removed" folder.
    bool CopyExists(const RemovalRecord& record) const;
    // Logs the files of the "Removed" folder that no record names; they are
    // never deleted.
    void LogUnnamedFiles(TKLog* log) const;

private:
    // The parsed file, kept while its size and time stay: a program that
    // fights its removal would otherwise have the whole journal read at
    // every turn.
    struct Cached {
        uint64_t size = 0;
        uint64_t time = 0;
        JournalText journal;
    };
    std::string dataFolder_;
    mutable std::optional<Cached> cached_;
    mutable size_t damagedLogged_ = 0;
};

// A removal's record, written before anything is removed. Until the
// removal is done, the journal as it was can be put back whole: the record
// it replaced returns, and the files of the records that fell out are
// deleted only once the removal has succeeded. A removal the journal
// already holds among its recent records writes nothing.
class RecordFirst {
public:
    RecordFirst(const JournalFile& journal, JournalText loaded, RemovalRecord record);
    bool Saved() const { return saved_; }
    void RemovalDone() const;
    void RemovalFailed() const;

private:
    const JournalFile& journal_;
    JournalText before_;
    std::vector<RemovalRecord> dropped_;
    std::vector<RemovalRecord> kept_;
    bool saved_ = false;
    bool written_ = false;
};

// Logs that the removal's record could not be written: nothing is removed.
RemovalResult NotJournaled(const TSuEntry& entry, TKLog* log);
// The journal loaded and the removal's record saved in it first; none, with
// NotJournaled logged, when either fails.
std::unique_ptr<const RecordFirst> SaveRecordFirst(const JournalFile& journal, RemovalRecord record,
                                                   const TSuEntry& entry, TKLog* log);

// A path in its long-path form, so that a name Windows would take for a
// device ("nul.bat", "con.txt") or trim ("tool.lnk.") addresses the very
// file a folder listed.
std::string ExactPath(const std::string& path);

}  // namespace pellaro
