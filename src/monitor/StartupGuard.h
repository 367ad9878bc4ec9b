// The guard's rules, with no window: what is known, the two lists, judging
// each scan, removing, restoring and forgetting. It reaches the world
// through a store and asks the user through prompts (GuardPorts.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actions/RemovalJournal.h"
#include "monitor/GuardPorts.h"
#include "app/Events.h"
#include "app/U_Log.h"
#include "monitor/EntryLineList.h"
#include "monitor/PloFct.h"
#include "monitor/RepeatedRemovals.h"
#include "monitor/ScanPolicy.h"

namespace pellaro {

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
    // Removals Windows refused without administrator rights (a service, a
    // task): the black list's too, since nothing else would tell.
    std::vector<std::string> TakeNeedsAdministrator() {
        return std::exchange(needsAdministrator_, {});
    }

    const EntryLineList& Snapshot() const { return snapshot_; }
    // The entries Task Manager has disabled, as read by the last scan (their
    // lines without the mark): listed, never judged until switched back on.
    const std::vector<std::string>& DisabledLines() const { return disabled_; }
    // Whether the last scan found this entry switched back on.
    bool WasReEnabled(const TSuEntry& entry) const;
    EntryLineList& WhiteList() { return whiteList_; }
    EntryLineList& BlackList() { return blackList_; }
    // Where the events of detections, removals, restores and the policy's
    // actions go (none: nowhere).
    void SetEvents(GuardEventSink* sink) { events_ = sink; }
    // What an administrator's policy says about entries; the next scan
    // judges by it.
    ListPolicy& Policy() { return policy_; }
    const ListPolicy& Policy() const { return policy_; }
    // The user's own lists count, and may be changed.
    bool UserListsEnabled() const { return !policy_.userListsDisabled; }

private:
    class Effects;
    void ForgetLine(std::string line);
    bool RefusedByPolicy();
    bool Judge(std::vector<std::string> lines);
    static GuardEvent RemovedEvent(RemovalReason reason);
    void Emit(GuardEvent event, const TSuEntry& entry, const std::string& detail = "");
    void Answered(const TSuEntry& entry);
    void KnowRestored(const std::string& line);
    void SaveSnapshot();
    void KnowUncoveredLocations(const std::vector<std::string>& fresh);
    std::vector<std::string> TakeDisabledLines(std::vector<std::string> lines);
    // A snapshot line that no entry can give (an entry's ESC is escaped):
    // "<tag>" + this says the location was read.
    static constexpr char kCoverageMark[] = "\t\t\x1B";
    void LoadList(const char* fileName, EntryLineList& list);

    GuardStore& store_;
    GuardPrompts& prompts_;
    std::vector<std::string> disabled_;
    bool disabledChanged_ = false;
    std::vector<std::string> reEnabled_;
    TKLog* log_;
    std::string programPath_;
    EntryLineList snapshot_;
    EntryLineList whiteList_;
    EntryLineList blackList_;
    ListPolicy policy_;
    GuardEventSink* events_ = nullptr;
    RepeatedRemovals repeats_;
    // Lines removed during a scan: dropped from the snapshot when it ends.
    std::vector<std::string> forgotten_;
    // Lines of this scan whose warning has no answer yet: not known, so a
    // close leaves them to be asked about at the next start.
    std::vector<std::string> awaiting_;
    std::vector<std::string> unjournaled_;
    std::vector<std::string> notRemoved_;
    std::vector<std::string> needsAdministrator_;
    std::set<std::string> coveredTags_;  // the locations the saved snapshot read
    // As last written, so that an unchanged one is not written again; none
    // while there is no file, so that an empty one is written too.
    std::optional<std::string> savedSnapshot_;
    bool listsLoaded_ = false;      // saving the lists is safe
    bool listsUnreadable_ = false;  // one was there but unreadable: never written over
    bool snapshotLoaded_ = false;   // saving the snapshot is safe
    bool closed_ = false;
    bool firstScan_ = false;  // no saved snapshot: the first scan is quiet
    bool scanning_ = false;
    bool rowsStale_ = false;  // an entry was removed or restored outside a scan
    // The snapshot is not what the last scan's reading left: the next scan
    // judges even when nothing read changed.
    bool snapshotTouched_ = true;
    int scanCount_ = 0;
};

}  // namespace pellaro
