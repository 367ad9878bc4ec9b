/*
 * Parses the UnknownEntries policy text, stores a policy list in two lookup tables, and decides
 * which list holds an entry line. Assign files a line whose command is "*" under its location and
 * name only, and every other line as it is. Matches therefore first tries the exact line, then the
 * line with its command dropped. JudgeByLists walks the machine policy, then the user policy, then
 * the user's own lists, and the first list that holds the line decides.
 */
#include "monitor/ListPolicy.h"

#include <utility>

#include "app/U_ZaltUtils.h"
#include "monitor/PloFct.h"

namespace pellaro {

namespace {

// The entry's line with no command: what a "*" line stands for.
std::string LocationAndName(const TSuEntry& entry) {
    // For example, an entry with location "HKCU:Run", name "Foo" and command "*" becomes the line
    // "HKCU:Run", tab, "Foo", tab, with an empty third field.
    return EntryToLine({entry.Location, entry.Name, ""});
}

}  // namespace

UnknownEntries ParseUnknownEntries(std::string_view text) {
    // The comparison is case-insensitive over the whole text, so "Remove" gives kRemove. Any text
    // that is neither word, including an empty one, gives kAsk.
    for (const UnknownEntries choice : {UnknownEntries::kRemove, UnknownEntries::kAllow}) {
        if (SameTextAscii(std::string(text), UnknownEntriesText(choice))) return choice;
    }
    return UnknownEntries::kAsk;
}

const char* UnknownEntriesText(UnknownEntries choice) {
    switch (choice) {
        case UnknownEntries::kRemove: return "remove";
        case UnknownEntries::kAllow: return "allow";
        default: return "ask";
    }
}

void PolicyList::Assign(const std::vector<std::string>& lines) {
    lines_ = lines;
    std::vector<std::string> exact;
    std::vector<std::string> anyCommand;
    for (const std::string& line : lines) {
        const TSuEntry entry = LineToEntry(line);
        // Only a command that is exactly "*" after unescaping is a wildcard. Any other command,
        // such as "*x", is kept as an exact line.
        if (entry.Command == "*") {
            anyCommand.push_back(LocationAndName(entry));
        } else {
            exact.push_back(line);
        }
    }
    exact_.Assign(std::move(exact));
    anyCommand_.Assign(std::move(anyCommand));
}

bool PolicyList::Matches(const std::string& line, const std::string& key) const {
    if (exact_.FindWithKey(line, key) != EntryLineList::npos) return true;
    // Checking the "*" lines means parsing and rebuilding the line, so this is skipped when the
    // list has no "*" lines.
    return anyCommand_.Count() > 0 && anyCommand_.Contains(LocationAndName(LineToEntry(line)));
}

ListJudgement JudgeByLists(const std::string& line, const std::string& key,
                           const EntryLineList& whiteList, const EntryLineList& blackList,
                           const ListPolicy* policy) {
    if (policy) {
        const std::pair<const PolicyList&, const PolicyList&> levels[] = {
            {policy->machineWhite, policy->machineBlack}, {policy->userWhite, policy->userBlack}};
        for (const auto& [white, black] : levels) {
            // White is tried before black at each level. A line on both the machine's white and
            // black lists is therefore white, and a machine black line beats a user-policy white
            // one.
            if (white.Matches(line, key)) return {ListedOn::kWhite, true};
            if (black.Matches(line, key)) return {ListedOn::kBlack, true};
        }
        // With the user's own lists disabled, a line that no policy list holds is judged unlisted,
        // even if the user's white or black list has it.
        if (policy->userListsDisabled) return {};
    }
    if (whiteList.FindWithKey(line, key) != EntryLineList::npos) return {ListedOn::kWhite, false};
    if (blackList.FindWithKey(line, key) != EntryLineList::npos) return {ListedOn::kBlack, false};
    return {};
}

}  // namespace pellaro
