// What a scan decides about the entries it read: the policy for new
// entries, the change test, the rows to show, and the texts it logs.
#pragma once

#include <string>
#include <vector>

#include "actions/RemovalJournal.h"
#include "app/U_Log.h"
#include "monitor/EntryLineList.h"
#include "monitor/ListPolicy.h"
#include "monitor/PloFct.h"
#include "monitor/RepeatedRemovals.h"

namespace pellaro {

// The first rule that matches a line of the snapshot, in rule order.
enum class Verdict {
    kKnown,           // 1: found in the previous snapshot
    kNoCommand,       // 2: empty command
    kWhiteListed,     // 3
    kOwnEntry,        // 4: the program's own Run value (strict test)
    kBlackListed,     // 5: removed at once, first scan too
    kFirstScanQuiet,  // 6: present at start-up
    kWarn,            // 7: the user is asked
    kPolicyRemove,    // 7, by policy: removed at once
    kPolicyAllow,     // 7, by policy: accepted without a question
};

struct PolicyContext {
    const EntryLineList& previous;
    const EntryLineList& whiteList;
    const EntryLineList& blackList;
    const std::string& programPath;
    bool firstScan;
    const ListPolicy* policy = nullptr;  // none: the user's lists alone
};

Verdict JudgeLine(const std::string& line, const std::string& key, const PolicyContext& context);

// What rules 5 and 7 do; the scan calls each in snapshot order, every
// removal of rule 5 before the first warning of rule 7.
class ScanEffects {
public:
    virtual ~ScanEffects() = default;
    // `quiet`: a repeat within the minute (RepeatedRemovals), logged only
    // when it fails. `reason`: the black list's, or the policy's.
    virtual void RemoveEntry(const TSuEntry& entry, bool quiet, RemovalReason reason) = 0;
    // An entry the policy accepts without asking.
    virtual void AllowedByPolicy(const TSuEntry& /*entry*/) {}
    // The lines the scan is about to warn about, before the first warning:
    // until answered, they are not known.
    virtual void WillWarn(const std::vector<std::string>& /*lines*/) {}
    virtual void ShowWarning(const TSuEntry& entry) = 0;
    // Several entries in one window (see ApplyScan's `groupWarnings`).
    virtual void ShowWarnings(const std::vector<TSuEntry>& entries) = 0;
};

// The scan after reading: `snapshot` takes the fresh lines, each new line
// is judged and acted on, and the result says whether the rows must be
// rebuilt (the snapshot changed, or it is the first scan). With
// `groupWarnings`, two or more entries to warn about go to one window
// (ShowWarnings) instead of one warning each.
bool ApplyScan(EntryLineList& snapshot, std::vector<std::string> freshLines,
               const EntryLineList& whiteList, const EntryLineList& blackList,
               const std::string& programPath, bool firstScan, TKLog* log, ScanEffects& effects,
               RepeatedRemovals* repeats = nullptr, bool groupWarnings = false,
               const ListPolicy* policy = nullptr);

// Exact, case-sensitive, position by position.
bool SnapshotChanged(const std::vector<std::string>& previous,
                     const std::vector<std::string>& current);

// The warning's text, its lines ended by line feed + carriage return.
std::string WarningText(const TSuEntry& entry);
// The same on one log line: every line feed + carriage return a TAB.
std::string WarningLogText(const TSuEntry& entry);

}  // namespace pellaro
