// What an administrator's policy says about entries: list lines of the
// machine's and of the user's policy, which come before the user's own
// lists, and what to do with an entry no list knows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monitor/EntryLineList.h"

namespace pellaro {

// The policy "UnknownEntries": "ask" (also absent or any other text),
// "remove" (removed at once into the journal), "allow" (accepted, logged).
enum class UnknownEntries { kAsk, kRemove, kAllow };
UnknownEntries ParseUnknownEntries(std::string_view text);
const char* UnknownEntriesText(UnknownEntries choice);

// A policy's list: lines in the list-file form; a line whose command is
// exactly "*" matches every command of its location and name (an updater
// allowed whatever its version's path).
class PolicyList {
public:
    explicit PolicyList(const TextComparer& comparer) : exact_(comparer), anyCommand_(comparer) {}
    void Assign(const std::vector<std::string>& lines);
    const std::vector<std::string>& Lines() const { return lines_; }
    // `key` is the identity key of `line`, as the snapshot keeps it.
    bool Matches(const std::string& line, const std::string& key) const;

private:
    std::vector<std::string> lines_;
    EntryLineList exact_;
    EntryLineList anyCommand_;  // the lines of "*" without their command
};

struct ListPolicy {
    explicit ListPolicy(const TextComparer& comparer)
        : machineWhite(comparer),
          machineBlack(comparer),
          userWhite(comparer),
          userBlack(comparer) {}
    // The machine's policy wins over the user's, and both over the user's
    // own lists.
    PolicyList machineWhite, machineBlack, userWhite, userBlack;
    // "UserListsDisabled": the user's own lists count for nothing.
    bool userListsDisabled = false;
    UnknownEntries unknownEntries = UnknownEntries::kAsk;
};

enum class ListedOn { kNone, kWhite, kBlack };
struct ListJudgement {
    ListedOn listed = ListedOn::kNone;
    bool byPolicy = false;  // a policy line decided
};

// The lists in order of precedence (the machine's policy, the user's
// policy, the user's own lists), white before black within each: the
// first that holds the line decides. No policy: the user's lists alone.
ListJudgement JudgeByLists(const std::string& line, const std::string& key,
                           const EntryLineList& whiteList, const EntryLineList& blackList,
                           const ListPolicy* policy);

}  // namespace pellaro
