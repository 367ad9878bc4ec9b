/*
 * Judges each line of a fresh snapshot against the previous one, the white and black lists and an
 * optional policy, then acts on the verdicts. JudgeLine tests the rules in order. Because white
 * comes before own entry and black, a line on both lists is kept. ApplyScan makes a first pass
 * that removes and allows at once, then a second pass that warns. Grouped warnings bypass that
 * second pass.
 */
#include "monitor/ScanPolicy.h"

namespace pellaro {

Verdict JudgeLine(const std::string& line, const std::string& key, const PolicyContext& context) {
    // A line already in the previous snapshot under the same key is left alone, so it is neither
    // warned about nor removed again at each scan.
    if (context.previous.FindWithKey(line, key) != EntryLineList::npos) return Verdict::kKnown;
    const TSuEntry entry = LineToEntry(line);
    if (entry.Command.empty()) return Verdict::kNoCommand;
    const ListJudgement listed =
        JudgeByLists(line, key, context.whiteList, context.blackList, context.policy);
    if (listed.listed == ListedOn::kWhite) return Verdict::kWhiteListed;
    if (IsOwnEntryStrict(entry, context.programPath)) return Verdict::kOwnEntry;
    if (listed.listed == ListedOn::kBlack) return Verdict::kBlackListed;
    // Black-listed lines were caught above, so on the first scan only unlisted lines pass quietly.
    if (context.firstScan) return Verdict::kFirstScanQuiet;
    // With no policy the user is asked.
    switch (context.policy ? context.policy->unknownEntries : UnknownEntries::kAsk) {
        case UnknownEntries::kRemove: return Verdict::kPolicyRemove;
        case UnknownEntries::kAllow: return Verdict::kPolicyAllow;
        default: return Verdict::kWarn;
    }
}

bool ApplyScan(EntryLineList& snapshot, std::vector<std::string> freshLines,
               const EntryLineList& whiteList, const EntryLineList& blackList,
               const std::string& programPath, bool firstScan, TKLog* log, ScanEffects& effects,
               RepeatedRemovals* repeats, bool groupWarnings, const ListPolicy* policy) {
    // The old snapshot moves into `previous` before Assign overwrites it. `context` refers to
    // `previous` for the whole call.
    EntryLineList previous = std::move(snapshot);
    snapshot.Assign(std::move(freshLines));
    LogAdd(log, "Cleaning", kLogVerbose);

    // The black list acts first, so that no removal waits for the answer to
    // a warning (a user may leave one open and log off). A line to warn
    // about is judged again when its turn comes: an answer changes the
    // lists (no other verdict can change that way).
    const PolicyContext context{previous, whiteList, blackList, programPath, firstScan, policy};
    const auto removeBlackListed = [&](size_t i, RemovalReason reason) {
        const TSuEntry entry = LineToEntry(snapshot[i]);
        // Without a tracker every removal counts as a first one and is logged in full.
        const bool first = !repeats || repeats->First(entry);
        // Logged before the removal, which logs what it did.
        if (first && reason == RemovalReason::kPolicy) {
            LogAdd(log, "Removed by policy : " + EntryToLine(entry), kLogInfo);
        }
        effects.RemoveEntry(entry, !first, reason);
        if (first && reason != RemovalReason::kPolicy) {
            LogAdd(log, AutoRemoveLogText(entry), kLogInfo);
        }
    };
    // Verdicts are kept so that the second pass revisits only the lines first judged kWarn.
    std::vector<Verdict> verdicts(snapshot.Count());
    std::vector<std::string> toWarn;
    for (size_t i = 0; i < snapshot.Count(); ++i) {
        verdicts[i] = JudgeLine(snapshot[i], snapshot.KeyAt(i), context);
        switch (verdicts[i]) {
            case Verdict::kBlackListed: removeBlackListed(i, RemovalReason::kBlackList); break;
            case Verdict::kPolicyRemove: removeBlackListed(i, RemovalReason::kPolicy); break;
            case Verdict::kPolicyAllow: {
                const TSuEntry entry = LineToEntry(snapshot[i]);
                LogAdd(log, "Allowed by policy : " + EntryToLine(entry), kLogInfo);
                effects.AllowedByPolicy(entry);
                break;
            }
            case Verdict::kWarn: toWarn.push_back(snapshot[i]); break;
            default: break;
        }
    }
    if (!toWarn.empty()) effects.WillWarn(toWarn);
    // Grouped lines are not judged again, and the scan reports a change even when the snapshot is
    // the same. With two lines to warn about, both are logged and ShowWarnings is called once.
    if (groupWarnings && toWarn.size() > 1) {
        std::vector<TSuEntry> entries;
        for (const std::string& line : toWarn) {
            entries.push_back(LineToEntry(line));
            LogAdd(log, WarningLogText(entries.back()), kLogInfo);
        }
        effects.ShowWarnings(entries);
        return true;
    }
    for (size_t i = 0; i < snapshot.Count(); ++i) {
        if (verdicts[i] != Verdict::kWarn) continue;
        // An answer to an earlier warning may have put this line on a list. A line now
        // white-listed is skipped; a line now black-listed is removed.
        switch (JudgeLine(snapshot[i], snapshot.KeyAt(i), context)) {
            case Verdict::kBlackListed: removeBlackListed(i, RemovalReason::kBlackList); break;
            case Verdict::kWarn: {
                const TSuEntry entry = LineToEntry(snapshot[i]);
                LogAdd(log, WarningLogText(entry), kLogInfo);
                effects.ShowWarning(entry);
                break;
            }
            default: break;
        }
    }
    // On the first scan the rows are rebuilt even when nothing changed.
    return SnapshotChanged(previous.Lines(), snapshot.Lines()) || firstScan;
}

bool SnapshotChanged(const std::vector<std::string>& previous,
                     const std::vector<std::string>& current) {
    return previous != current;
}

std::string WarningText(const TSuEntry& entry) {
    return "New Startup Entry detected :\n\r\n\rLocation : " + entry.Location + "\n\r" +
           "Name : " + entry.Name + "\n\r" + "Command : " + entry.Command + "\n\r";
}

std::string WarningLogText(const TSuEntry& entry) {
    const std::string text = WarningText(entry);
    std::string oneLine;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a line feed directly followed by a carriage return becomes a TAB, so "a\n\rb" gives
        // "a\tb" and a lone "\n" stays.
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') {
            oneLine += '\t';
            ++i;
        } else {
            oneLine += text[i];
        }
    }
    return oneLine;
}

}  // namespace pellaro
