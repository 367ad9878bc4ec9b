// The guard's store on Windows: the watched locations read by the startup
// readers, removal and restore through the journal in the data folder, and
// the data files written in one step.
#pragma once

#include <string>

#include "actions/JournalFile_win.h"
#include "monitor/GuardPorts.h"
#include "monitor/ProgramChecker_win.h"
#include "monitor/EntryKinds_win.h"
#include "monitor/WatchedLocations_win.h"
#include "monitor/RecurringProblems.h"

namespace pellaro {

class WinGuardStore : public GuardStore {
public:
    explicit WinGuardStore(std::string programPath) : programPath_(std::move(programPath)) {}
    // What its reads kept (the keys its signs held open, the kinds' caches)
    // goes with it: a new window reads as a new start does.
    ~WinGuardStore() override { ForgetWhatReadsKeep(); }

    // Start-up has found the data folder (ending with a backslash) and asked
    // the machine's bitness, once.
    void Open(const std::string& dataFolder, bool wow64) {
        journal_ = JournalFile(dataFolder);
        wow64_ = wow64;
    }
    const JournalFile& Journal() const { return journal_; }
    // The checks of who made the programs wait while the locations are
    // read (none: no checker).
    void PauseWhileReading(ProgramChecker* checker) { checker_ = checker; }
    // A change notification came for this target: what it watches is read
    // again at the next scan, whatever its signs say.
    void ChangeNotified(const WatchTarget& target) { reader_.ForgetWatched(target, wow64_); }
    // The next scan is for change notifications: it reads what they named
    // (and what has no sign) and asks no other sign; the poll asks all.
    void ReadNotifiedOnlyNext() { notifiedOnly_ = true; }
    void FoldersMoved() { reader_.FoldersMoved(); }
    // The last scan asked every location's sign, and so saw every change
    // made before it began.
    bool LastReadSawAll() const { return reader_.LastPassAskedAll(); }

    std::vector<std::string> ReadEntries(TKLog* log) override;
    std::optional<std::vector<std::string>> ReadChangedEntries(TKLog* log) override;
    std::vector<std::string> LocationTags() override;
    RemovalResult Remove(const TSuEntry& entry, RemovalReason reason, TKLog* log) override;
    RestoreResult Restore(const RemovalRecord& record, TKLog* log,
                          const std::function<bool(const RemovalRecord&)>& allowOverwrite) override;
    std::vector<RemovalRecord> Records(TKLog* log) override { return journal_.Records(log); }
    bool Forget(const std::vector<RemovalRecord>& records, TKLog* log) override {
        return journal_.Forget(records, log);
    }
    bool CopyExists(const RemovalRecord& record) override {
        return record.IsFile() && journal_.CopyExists(record);
    }
    std::optional<std::string> ReadDataFile(const char* fileName) override;
    void WriteDataFile(const char* fileName, const std::string& text) override;

private:
    std::string programPath_;
    bool wow64_ = false;
    JournalFile journal_{""};
    RecurringProblems problems_;
    LocationReader reader_;
    bool notifiedOnly_ = false;
    ProgramChecker* checker_ = nullptr;
};

}  // namespace pellaro
