/*
 * Keeps the removal journal and the copies of removed files in its removed folder. RecordFirst
 * saves a record before a removal; once the removal ends, RemovalDone deletes copies of records
 * the save dropped, or RemovalFailed writes back the journal as first loaded. JournalFile::Load
 * parses the file and caches it by size and last write time, Save clears that cache, and Forget
 * and LogUnnamedFiles work from Load's records. A copy is deleted only when no remaining record
 * names its file.
 */
#include "actions/JournalFile_win.h"

#include <algorithm>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"
#include "win32/FolderWalk.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Whether a record still names this moved file: a copy two records share
// (only a hand-edited journal has such) stays while one of them does.
bool NamesMovedFile(const std::vector<RemovalRecord>& records, const std::string& movedFile) {
    return std::any_of(records.begin(), records.end(), [&](const RemovalRecord& r) {
        return r.IsFile() && SameTextAscii(r.movedFile, movedFile);
    });
}

}  // namespace

// Saves the journal with the record added before anything is removed; before_ keeps the journal as
// loaded so a failed removal can be undone.
RecordFirst::RecordFirst(const JournalFile& journal, JournalText loaded, RemovalRecord record)
    : journal_(journal), before_(std::move(loaded)) {
    // A recent removal the journal already holds counts as saved with nothing written, so written_
    // stays false and RemovalFailed writes nothing back.
    if (HoldsRecentRemoval(before_.records, record)) {
        saved_ = true;
        return;
    }
    JournalText after = before_;
    // AddToJournal hands back the records it dropped; their copies are deleted only once the
    // removal is done.
    dropped_ = AddToJournal(after.records, std::move(record));
    saved_ = journal_.Save(after);
    written_ = saved_;
    kept_ = std::move(after.records);
}

void RecordFirst::RemovalDone() const {
    for (const RemovalRecord& old : dropped_) {
        // A copy stays while a record in the saved journal still names it.
        if (old.IsFile() && !NamesMovedFile(kept_, old.movedFile)) {
            WideDeleteFile(journal_.RemovedFolder() + old.movedFile);
        }
    }
}

void RecordFirst::RemovalFailed() const {
    if (written_) journal_.Save(before_);
}

RemovalResult NotJournaled(const TSuEntry& entry, TKLog* log) {
    LogAdd(log, "Unable to record the removal, nothing removed : " + EntryToLine(entry), kLogError);
    return RemovalResult::kNotJournaled;
}

// A null result means the log already says nothing was removed, after either a failed load or a
// failed save.
std::unique_ptr<const RecordFirst> SaveRecordFirst(const JournalFile& journal, RemovalRecord record,
                                                   const TSuEntry& entry, TKLog* log) {
    JournalText loaded;
    if (journal.Load(loaded, log)) {
        auto recorded =
            std::make_unique<const RecordFirst>(journal, std::move(loaded), std::move(record));
        if (recorded->Saved()) return recorded;
    }
    NotJournaled(entry, log);
    return nullptr;
}

std::string ExactPath(const std::string& path) { return Narrow(LongPathForm(path)); }

bool JournalFile::Load(JournalText& journal, TKLog* log) const {
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(Widen(Path()).c_str(), GetFileExInfoStandard, &info)) {
        const DWORD error = GetLastError();
        cached_.reset();
        journal = {};
        // A missing file or folder is an empty journal, not an error.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        LogAdd(log, "Removal journal : unable to read " + Path() + " : " + SystemErrorText(error),
               kLogError);
        return false;
    }
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const uint64_t time = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
    // Same size and last write time as the cached load: the earlier parse is reused.
    if (cached_ && cached_->size == size && cached_->time == time) {
        journal = cached_->journal;
        return true;
    }
    std::string text;
    if (!ReadFileBytes(Path(), text)) {
        LogAdd(
            log,
            "Removal journal : unable to read " + Path() + " : " + SystemErrorText(GetLastError()),
            kLogError);
        return false;
    }
    JournalText parsed = ParseJournalText(text);
    if (!parsed.named) {
        // Not a journal this version can read: kept aside whole, and a new
        // one begins.
        std::vector<std::string> taken;
        std::string aside = BackupPath();
        // BackupPath is tried first; each name found taken is passed on so UniqueMovedName can
        // choose another.
        while (WideFileExists(aside)) {
            taken.push_back(aside);
            aside = UniqueMovedName(BackupPath(), taken);
        }
        if (!MoveFileExW(Widen(Path()).c_str(), Widen(aside).c_str(), 0)) {
            LogAdd(log, "Removal journal : not readable, and unable to keep it aside : " + Path(),
                   kLogError);
            return false;
        }
        LogAdd(log, "Removal journal : not readable, kept aside as " + aside, kLogError);
        cached_.reset();
        journal = {};
        return true;
    }
    // Logged only when the count is nonzero and differs from the last load, so rereading the same
    // damaged journal logs once.
    if (parsed.damaged.size() != damagedLogged_ && !parsed.damaged.empty()) {
        LogAdd(log,
               "Removal journal : " + std::to_string(parsed.damaged.size()) +
                   " damaged records skipped",
               kLogInfo);
    }
    damagedLogged_ = parsed.damaged.size();
    cached_ = Cached{size, time, parsed};
    journal = std::move(parsed);
    return true;
}

std::vector<RemovalRecord> JournalFile::Records(TKLog* log) const {
    JournalText journal;
    // Load's result is not checked; journal is a fresh local, so a failed load yields no records.
    Load(journal, log);
    return std::move(journal.records);
}

bool JournalFile::Save(const JournalText& journal) const {
    // The cache is cleared before writing, so whether or not the write succeeds the next Load
    // reads the file again.
    cached_.reset();
    return WriteFileAtomically(Path(), JournalToText(journal));
}

bool JournalFile::Forget(const std::vector<RemovalRecord>& forgotten, TKLog* log) const {
    JournalText journal;
    if (!Load(journal, log)) return false;
    std::vector<RemovalRecord> gone;
    std::erase_if(journal.records, [&](const RemovalRecord& record) {
        const bool forget =
            std::find(forgotten.begin(), forgotten.end(), record) != forgotten.end();
        if (forget) gone.push_back(record);
        return forget;
    });
    // Copies are deleted only after the save, so the journal is never left naming a copy that is
    // gone.
    if (!Save(journal)) return false;
    // Only what the journal held, and checked, is deleted.
    for (const RemovalRecord& record : gone) {
        if (record.IsFile() && !NamesMovedFile(journal.records, record.movedFile)) {
            DeleteFileW(LongPathForm(RemovedFolder() + record.movedFile).c_str());
        }
    }
    return true;
}

bool JournalFile::CopyExists(const RemovalRecord& record) const {
    return record.IsFile() && WideFileExists(ExactPath(RemovedFolder() + record.movedFile));
}

void JournalFile::LogUnnamedFiles(TKLog* log) const {
    const std::vector<RemovalRecord> records = Records(log);
    std::vector<std::string> unnamed;
    // Files under the removed folder that no record names are collected, then logged after the
    // walk.
    WalkFolder(RemovedFolder(), true, [&](const FolderEntry& entry) {
        if (!entry.IsFolder() && !NamesMovedFile(records, entry.relative)) {
            unnamed.push_back(entry.relative);
        }
        return true;
    });
    for (const std::string& name : unnamed) {
        LogAdd(log, "Removal journal : no record names " + RemovedFolder() + name, kLogInfo);
    }
}

}  // namespace pellaro
