#include "monitor/StartupGuard.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "lists/ListFile.h"
#include "monitor/StartupApproval.h"

namespace pellaro {

namespace {

std::vector<std::string> LinesOf(const std::vector<TSuEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const TSuEntry& entry : entries) lines.push_back(EntryToLine(entry));
    return lines;
}

}  // namespace

// What the scan's rules 5 and 7 do, carried out by the guard.
class StartupGuard::Effects : public ScanEffects {
public:
    explicit Effects(StartupGuard& guard) : guard_(guard) {}
    void RemoveEntry(const TSuEntry& entry, bool quiet, RemovalReason reason) override {
        guard_.Remove(entry, reason, quiet);
    }
    void WillWarn(const std::vector<std::string>& lines) override {
        guard_.awaiting_.insert(guard_.awaiting_.end(), lines.begin(), lines.end());
    }
    void AllowedByPolicy(const TSuEntry& entry) override {
        guard_.Emit(GuardEvent::kAllowedByPolicy, entry);
    }
    void ShowWarning(const TSuEntry& entry) override {
        guard_.Emit(GuardEvent::kNewEntry, entry);
        guard_.prompts_.Warn(entry);
        guard_.Answered(entry);
    }
    void ShowWarnings(const std::vector<TSuEntry>& entries) override {
        for (const TSuEntry& entry : entries) guard_.Emit(GuardEvent::kNewEntry, entry);
        guard_.prompts_.WarnAll(entries);
        for (const TSuEntry& entry : entries) guard_.Answered(entry);
    }

private:
    StartupGuard& guard_;
};

StartupGuard::StartupGuard(GuardStore& store, GuardPrompts& prompts, TKLog* log,
                           std::string programPath, const TextComparer& comparer,
                           std::function<uint64_t()> clock)
    : store_(store),
      prompts_(prompts),
      log_(log),
      programPath_(std::move(programPath)),
      snapshot_(comparer),
      whiteList_(comparer),
      blackList_(comparer),
      policy_(comparer),
      repeats_(std::move(clock)) {}

void StartupGuard::LoadList(const char* fileName, EntryLineList& list) {
    list.Clear();
    if (const std::optional<std::string> text = store_.ReadDataFile(fileName)) {
        for (std::string& line : ParseListText(*text)) list.Add(std::move(line));
    }
}

// A list that is there but cannot be read (locked, no rights) is never
// written over: saving it would replace the user's lines with nothing.
void StartupGuard::LoadLists() {
    for (auto [fileName, list] :
         {std::pair{kWhiteListFile, &whiteList_}, std::pair{kBlackListFile, &blackList_}}) {
        try {
            LoadList(fileName, *list);
        } catch (const std::exception& error) {
            LogAdd(log_, std::string(error.what()) + " : the lists are not saved in this run",
                   kLogError);
            listsUnreadable_ = true;
        }
    }
    listsLoaded_ = true;
    LogAdd(log_, "White list : " + std::to_string(whiteList_.Count()) + " items", kLogInfo);
    LogAdd(log_, "Black list : " + std::to_string(blackList_.Count()) + " items", kLogInfo);
}

// The snapshot of the last run becomes the previous one of the first scan,
// which then judges what appeared meanwhile. Without one (the first run, a
// data folder removed) the first scan is quiet.
void StartupGuard::LoadSnapshot() {
    snapshot_.Clear();
    snapshotTouched_ = true;
    coveredTags_.clear();
    std::optional<std::string> text;
    try {
        text = store_.ReadDataFile(kSnapshotFile);
    } catch (const std::exception& error) {
        LogAdd(log_, error.what(), kLogError);  // as without one: the first scan is quiet
    }
    firstScan_ = !text;
    savedSnapshot_.reset();
    if (text) {
        for (std::string& line : ParseListText(*text)) {
            if (line.ends_with(kCoverageMark)) {
                coveredTags_.insert(line.substr(0, line.size() - std::size(kCoverageMark) + 1));
            } else {
                snapshot_.Add(std::move(line));
            }
        }
        savedSnapshot_ = *text;
    }
    snapshotLoaded_ = true;
    rowsStale_ = true;
}

bool StartupGuard::Scan() {
    scanning_ = true;
    ++scanCount_;
    struct ScanEnd {
        StartupGuard& guard;
        ~ScanEnd() {
            guard.scanning_ = false;
            guard.firstScan_ = false;
        }
    } scanEnd{*this};

    LogAdd(log_, "Scanning...", kLogVerbose);
    const bool wasFirst = firstScan_;
    std::optional<std::vector<std::string>> read = store_.ReadChangedEntries(log_);
    // Nothing read differs from the last scan's, and the snapshot is as
    // that scan left it: nothing to judge, copy or index (the idle cost
    // would grow with the entries otherwise).
    bool rebuild = false;
    if (!read && !snapshotTouched_ && !firstScan_ && scanCount_ > 1) {
        reEnabled_.clear();
    } else {
        rebuild = Judge(read ? std::move(*read) : store_.ReadEntries(log_));
    }
    for (const std::string& line : repeats_.Ended()) LogAdd(log_, line, kLogInfo);
    // What this scan removed is not known: written straight back before
    // the next scan, it is new again and judged again.
    if (!forgotten_.empty()) {
        snapshot_.EraseAt(snapshot_.FindEach(forgotten_));
        forgotten_.clear();
        rebuild = true;
        snapshotTouched_ = true;
    }
    if (rebuild) SaveSnapshot();
    if (!prompts_.Closing()) awaiting_.clear();
    const bool stale = std::exchange(rowsStale_, false) || disabledChanged_;
    disabledChanged_ = false;
    rebuild = rebuild || stale || wasFirst;
    LogAdd(log_, "Scanning ... done.", kLogVerbose);
    return rebuild;
}

// The lines of a scan judged against the snapshot, which becomes them; true
// when the rows must be rebuilt.
bool StartupGuard::Judge(std::vector<std::string> lines) {
    std::vector<std::string> fresh = TakeDisabledLines(std::move(lines));
    // The first scan after a start groups what appeared meanwhile into one
    // window: an upgrade of a few programs asks once, not ten times.
    const bool groupWarnings = !firstScan_ && scanCount_ == 1;
    if (scanCount_ == 1) KnowUncoveredLocations(fresh);
    Effects effects(*this);
    // The lines exactly those known, also at the first scan after a start:
    // each would be judged "known", and the black list and the policy judge
    // only what is not.
    const bool steady = !firstScan_ && fresh == snapshot_.Lines();
    const bool rebuild =
        !steady && ApplyScan(snapshot_, std::move(fresh), whiteList_, blackList_, programPath_,
                             firstScan_, log_, effects, &repeats_, groupWarnings, &policy_);
    snapshotTouched_ = false;
    return rebuild;
}

// Windows does not start what Task Manager disabled: such lines stay out of
// the snapshot, so one switched back on is new and judged like any new
// entry; switching one off asks nothing.
std::vector<std::string> StartupGuard::TakeDisabledLines(std::vector<std::string> lines) {
    std::vector<std::string> enabled;
    std::vector<std::string> disabled;
    for (std::string& line : lines) {
        if (IsDisabledLine(line)) {
            disabled.push_back(EnabledLineOf(line));
        } else {
            enabled.push_back(std::move(line));
        }
    }
    reEnabled_.clear();
    for (const std::string& line : enabled) {
        if (std::find(disabled_.begin(), disabled_.end(), line) != disabled_.end()) {
            LogAdd(log_, "Re-enabled : " + line, kLogInfo);
            reEnabled_.push_back(line);
        }
    }
    disabledChanged_ = disabledChanged_ || disabled != disabled_;
    disabled_ = std::move(disabled);
    return enabled;
}

bool StartupGuard::WasReEnabled(const TSuEntry& entry) const {
    return std::find(reEnabled_.begin(), reEnabled_.end(), EntryToLine(entry)) != reEnabled_.end();
}

void StartupGuard::AddToWhiteList(const std::vector<TSuEntry>& entries) {
    if (RefusedByPolicy()) return;
    const std::vector<std::string> lines = LinesOf(entries);
    const std::vector<bool> added = MoveLinesTo(lines, whiteList_, blackList_);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (added[i]) LogAdd(log_, "Adding to white list : " + lines[i], kLogInfo);
    }
    SaveLists();
}

// The program's own entry never goes on the black list, but it is removed
// all the same: the user asked for it to go. Nothing is removed when the
// lists cannot be saved.
void StartupGuard::AddToBlackList(const std::vector<TSuEntry>& entries) {
    if (RefusedByPolicy()) return;
    std::vector<TSuEntry> listed;
    for (const TSuEntry& entry : entries) {
        if (IsOwnEntryLoose(entry, programPath_)) {
            prompts_.RefuseSelfBlackListing();
        } else {
            listed.push_back(entry);
        }
    }
    const std::vector<std::string> lines = LinesOf(listed);
    const std::vector<bool> added = MoveLinesTo(lines, blackList_, whiteList_);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (added[i]) LogAdd(log_, "Adding to black list : " + lines[i], kLogInfo);
    }
    SaveLists();
    for (const TSuEntry& entry : entries) Remove(entry, RemovalReason::kBlackList);
}

// The policy locks the user's lists: nothing is added, nor removed in their
// name (the window offers no such command then).
bool StartupGuard::RefusedByPolicy() {
    if (UserListsEnabled()) return false;
    LogAdd(log_, "The lists are locked by policy : nothing added", kLogInfo);
    return true;
}

// Before start-up has loaded the lists, and after the end of the run (a
// portable copy's exit removed them), there is nothing to save.
void StartupGuard::SaveLists() {
    if (!listsLoaded_ || closed_) return;
    if (listsUnreadable_) {
        throw std::runtime_error(
            "The white or black list could not be read at start-up, so the lists are not "
            "saved: nothing in them is lost. Close the program that holds them and start "
            "Pellaro again.");
    }
    store_.WriteDataFile(kWhiteListFile, ListText(whiteList_.Lines()));
    store_.WriteDataFile(kBlackListFile, ListText(blackList_.Lines()));
}

// A removal that did not remove keeps its line known, so the black list
// does not try again at every scan; one the user asked for (a command, or
// a warning's answer) is reported.
void StartupGuard::Remove(const TSuEntry& entry, RemovalReason reason, bool quiet) {
    const std::string line = EntryToLine(entry);
    std::string failure;
    switch (store_.Remove(entry, reason, quiet ? nullptr : log_)) {
        case RemovalResult::kRemoved:
            // A repeat within the minute (a program fighting its removal)
            // is not an event each time.
            if (!quiet) Emit(RemovedEvent(reason), entry);
            ForgetLine(line);
            return;
        case RemovalResult::kNotJournaled:
            unjournaled_.push_back(line);
            failure = "the removal journal cannot be written, so nothing was removed";
            break;
        case RemovalResult::kNeedsAdministrator:
            needsAdministrator_.push_back(line);
            failure = "only an administrator may remove it";
            break;
        case RemovalResult::kGone:
        case RemovalResult::kKept:
            // A scan's own removals (the black list's, the policy's) are
            // not the user's to hear about at every scan.
            if (reason == RemovalReason::kUser || reason == RemovalReason::kWarning || !scanning_) {
                notRemoved_.push_back(line);
            }
            break;
    }
    if (quiet) LogAdd(log_, "Not removed : " + line, kLogInfo);
    if (!failure.empty()) Emit(GuardEvent::kFailed, entry, failure);
}

GuardEvent StartupGuard::RemovedEvent(RemovalReason reason) {
    switch (reason) {
        case RemovalReason::kBlackList: return GuardEvent::kRemovedByBlackList;
        case RemovalReason::kPolicy: return GuardEvent::kRemovedByPolicy;
        default: return GuardEvent::kRemovedByUser;
    }
}

void StartupGuard::Emit(GuardEvent event, const TSuEntry& entry, const std::string& detail) {
    if (events_) events_->Report(EventFor(event, entry, detail));
}

// A removed entry's line leaves the snapshot, whatever removed it: a
// program that writes its value straight back must meet the black list or
// the warning again, not pass as known.
void StartupGuard::ForgetLine(std::string line) {
    if (scanning_) {
        forgotten_.push_back(std::move(line));  // the scan is walking the snapshot
        return;
    }
    snapshot_.EraseAt(snapshot_.FindEach({line}));
    snapshotTouched_ = true;
    rowsStale_ = true;
    SaveSnapshot();
}

// A warning ended by the program's close, or never shown because of it, is
// not an answer: its entry stays unknown, and is asked about at the next
// start. The close box of the user leaves the entry alone, as answered.
void StartupGuard::Answered(const TSuEntry& entry) {
    if (prompts_.Closing()) return;
    const auto at = std::find(awaiting_.begin(), awaiting_.end(), EntryToLine(entry));
    if (at != awaiting_.end()) awaiting_.erase(at);
}

// Each record is restored whole before the next one's question: its list
// move is saved and its line known at once, so a close or a logoff between
// two records leaves nothing half done.
void StartupGuard::RestoreRecords(const std::vector<RemovalRecord>& records) {
    for (const RemovalRecord& record : records) {
        if (prompts_.Closing()) break;
        const auto allowOverwrite = [this](const RemovalRecord& taken) {
            return prompts_.AllowOverwrite(taken);
        };
        switch (store_.Restore(record, log_, allowOverwrite)) {
            case RestoreResult::kRestored:
                Emit(GuardEvent::kRestored, RecordEntry(record));
                KnowRestored(EntryToLine(RecordEntry(record)));
                break;
            case RestoreResult::kFailed:
                Emit(GuardEvent::kFailed, RecordEntry(record), "it could not be restored");
                break;
            case RestoreResult::kDeclined: break;
        }
    }
    rowsStale_ = true;
}

// A restored entry is known at once, so it is not asked about as new; one
// that was on the black list leaves it for the white list, so that it is
// not removed again either.
void StartupGuard::KnowRestored(const std::string& line) {
    if (blackList_.Find(line) != EntryLineList::npos) {
        if (MoveLinesTo({line}, whiteList_, blackList_).front()) {
            LogAdd(log_, "Adding to white list : " + line, kLogInfo);
        }
        SaveLists();
    }
    if (snapshot_.Find(line) == EntryLineList::npos && !scanning_) {
        snapshot_.Add(line);
        snapshotTouched_ = true;
    }
    SaveSnapshot();
}

bool StartupGuard::ForgetRecords(const std::vector<RemovalRecord>& records) {
    return store_.Forget(records, log_);
}

// A location the last run did not read (one this version added) has
// nothing "new since the last run": what it holds at the first scan is
// known, as at a first start, instead of hundreds of services asked about
// after an upgrade.
void StartupGuard::KnowUncoveredLocations(const std::vector<std::string>& fresh) {
    if (coveredTags_.empty()) return;  // no snapshot, or one from before the marks
    for (const std::string& line : fresh) {
        const std::string tag = line.substr(0, line.find('\t'));
        if (!coveredTags_.contains(tag) && !snapshot_.Contains(line)) snapshot_.Add(line);
    }
}

// What a start judges against: the entries known now, without those whose
// warning is still unanswered (asked again at the next start) and those
// removed by this scan (new again should they come back).
void StartupGuard::SaveSnapshot() {
    if (!snapshotLoaded_ || closed_) return;
    std::set<std::string> unknown(awaiting_.begin(), awaiting_.end());
    unknown.insert(forgotten_.begin(), forgotten_.end());
    std::vector<std::string> known;
    for (const std::string& line : snapshot_.Lines()) {
        if (!unknown.contains(line)) known.push_back(line);
    }
    // A program that fights its removal changes every scan, but not what is
    // known: the file is written only when that changed.
    // Then one mark per location read, so that the next start tells a
    // location it never read from one that was empty.
    for (const std::string& tag : store_.LocationTags()) known.push_back(tag + kCoverageMark);
    std::string text = ListText(known);
    if (text == savedSnapshot_) return;
    try {
        store_.WriteDataFile(kSnapshotFile, text);
        savedSnapshot_ = std::move(text);
    } catch (const std::exception& error) {
        LogAdd(log_, error.what(), kLogError);
    }
}

void StartupGuard::Close() {
    if (closed_) return;
    for (const std::string& line : repeats_.Ended(true)) LogAdd(log_, line, kLogInfo);
    SaveSnapshot();
    closed_ = true;
}

}  // namespace pellaro
