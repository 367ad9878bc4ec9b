// The guard's rules, with no window: what is known, the two lists, judging
// each scan, removing, restoring and forgetting. It reaches the world
// through a store (the locations, the journal, the data files) and asks the
// user through prompts; the main window implements the prompts, the Win32
// readers and removal code the store, and the tests both in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/RemovalJournal.h"
#include "app/U_Log.h"
#include "monitor/EntryLineList.h"
#include "monitor/PloFct.h"
#include "monitor/RepeatedRemovals.h"
#include "monitor/ScanPolicy.h"

namespace pellaro {

class GuardStore {
public:
    virtual ~GuardStore() = default;
    // Every watched location's entry lines, in reading order.
    virtual std::vector<std::string> ReadEntries(TKLog* log) = 0;
    // Removal into the journal; a null `log` for a repeat nobody reads.
    virtual RemovalResult Remove(const TSuEntry& entry, RemovalReason reason, TKLog* log) = 0;
    virtual RestoreResult Restore(
        const RemovalRecord& record, TKLog* log,
        const std::function<bool(const RemovalRecord&)>& allowOverwrite) = 0;
    virtual std::vector<RemovalRecord> Records(TKLog* log) = 0;
    // False when the journal cannot be written: nothing was forgotten.
    virtual bool Forget(const std::vector<RemovalRecord>& records, TKLog* log) = 0;
    virtual bool CopyExists(const RemovalRecord& record) = 0;
    // A data file's text (white.lst, ...); none when there is no file.
    virtual std::optional<std::string> ReadDataFile(const char* fileName) = 0;
    // Replaces the data file in one step; raises with the path and the
    // system's reason when it cannot, the file left as it was.
    virtual void WriteDataFile(const char* fileName, const std::string& text) = 0;
};

class GuardPrompts {
public:
    virtual ~GuardPrompts() = default;
    // A new entry; returns when the warning has ended. The warning's
    // buttons come back to the guard (AddToWhiteList, ...).
    virtual void Warn(const TSuEntry& entry) = 0;
    // Several that appeared while the program was not running, at once.
    virtual void WarnAll(const std::vector<TSuEntry>& entries) = 0;
    // A restore meets something else in the record's place.
    virtual bool AllowOverwrite(const RemovalRecord& record) = 0;
    // The program's own entry asked onto the black list.
    virtual void RefuseSelfBlackListing() = 0;
    // The program is closing: a warning that ends now was not answered,
    // and nothing more is asked.
    virtual bool Closing() const = 0;
};

class StartupGuard {
public:
    // `clock` gives milliseconds from any fixed start.
    StartupGuard(GuardStore& store, GuardPrompts& prompts, TKLog* log, std::string programPath,
                 const TextComparer& comparer, std::function<uint64_t()> clock);

    // Start-up: the two lists, then the snapshot of the last run, against
    // which the first scan judges what appeared meanwhile.
    void LoadLists();
    void LoadSnapshot();

    // One scan: read, judge, act (the black list first, then the warnings).
    // True when the rows must be rebuilt.
    bool Scan();
    bool Scanning() const { return scanning_; }
    int ScanCount() const { return scanCount_; }

    // The list operations; both lists are saved once at the end, raising
    // when a file cannot be written.
    void AddToWhiteList(const std::vector<TSuEntry>& entries);
    // The program's own entry is refused, but removed all the same.
    void AddToBlackList(const std::vector<TSuEntry>& entries);
    void SaveLists();
    bool ListsLoaded() const { return listsLoaded_; }
    // One entry, recorded in the journal first; a removed line is no longer
    // known. `quiet`: a repeat of the black list, logged only on failure.
    void Remove(const TSuEntry& entry, RemovalReason reason, bool quiet = false);
    // Each record whole before the next one's question.
    void RestoreRecords(const std::vector<RemovalRecord>& records);
    bool ForgetRecords(const std::vector<RemovalRecord>& records);
    std::vector<RemovalRecord> Records() { return store_.Records(log_); }
    bool CopyExists(const RemovalRecord& record) { return store_.CopyExists(record); }

    // The end of the run: counts of repeated removals logged, the snapshot
    // saved; nothing is saved after it.
    void Close();

    // A program fights the removal of its entry (a repeat within `ms`).
    bool FightingWithin(uint64_t ms) const { return repeats_.RepeatedWithin(ms); }
    // Removals not carried out because their record could not be written,
    // and removals the user asked for that did not remove; each list once.
    std::vector<std::string> TakeUnjournaled() { return std::exchange(unjournaled_, {}); }
    std::vector<std::string> TakeNotRemoved() { return std::exchange(notRemoved_, {}); }

    const EntryLineList& Snapshot() const { return snapshot_; }
    EntryLineList& WhiteList() { return whiteList_; }
    EntryLineList& BlackList() { return blackList_; }

private:
    class Effects;
    void ForgetLine(std::string line);
    void Answered(const TSuEntry& entry);
    void KnowRestored(const std::string& line);
    void SaveSnapshot();
    void LoadList(const char* fileName, EntryLineList& list);

    GuardStore& store_;
    GuardPrompts& prompts_;
    TKLog* log_;
    std::string programPath_;
    EntryLineList snapshot_;
    EntryLineList whiteList_;
    EntryLineList blackList_;
    RepeatedRemovals repeats_;
    // Lines removed during a scan: dropped from the snapshot when it ends.
    std::vector<std::string> forgotten_;
    // Lines of this scan whose warning has no answer yet: not known, so a
    // close leaves them to be asked about at the next start.
    std::vector<std::string> awaiting_;
    std::vector<std::string> unjournaled_;
    std::vector<std::string> notRemoved_;
    // As last written, so that an unchanged one is not written again; none
    // while there is no file, so that an empty one is written too.
    std::optional<std::string> savedSnapshot_;
    bool listsLoaded_ = false;     // saving the lists is safe
    bool snapshotLoaded_ = false;  // saving the snapshot is safe
    bool closed_ = false;
    bool firstScan_ = false;  // no saved snapshot: the first scan is quiet
    bool scanning_ = false;
    bool rowsStale_ = false;  // an entry was removed or restored outside a scan
    int scanCount_ = 0;
};

}  // namespace pellaro
