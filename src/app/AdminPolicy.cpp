/*
 * Merges the machine's and the user's policy keys into the values the program uses. A single value
 * comes from the machine's key when that key sets it, and otherwise from the user's. List lines
 * are joined with the machine's lines first. ApplyTo passes everything on to a ListPolicy, and
 * Summary writes it out as one log line.
 */
#include "app/AdminPolicy.h"

namespace pellaro {

namespace {

// An engaged machine value wins even when it is 0 or empty: machine 0 and user 1 gives 0.
template <typename T>
std::optional<T> MachineFirst(const std::optional<T>& machine, const std::optional<T>& user) {
    return machine ? machine : user;
}

std::optional<bool> Flag(const std::optional<uint32_t>& value) {
    if (!value) return std::nullopt;
    // Any nonzero DWORD counts as on, so 2 reads as true.
    return *value != 0;
}

}  // namespace

std::optional<bool> AdminPolicy::LoadAtStartup() const {
    return Flag(MachineFirst(machine.loadAtStartup, user.loadAtStartup));
}

std::optional<bool> AdminPolicy::UpdateCheckAtStart() const {
    return Flag(MachineFirst(machine.updateCheckAtStart, user.updateCheckAtStart));
}

bool AdminPolicy::UserListsDisabled() const {
    // An unset value on both keys means the user lists stay enabled.
    return Flag(MachineFirst(machine.userListsDisabled, user.userListsDisabled)).value_or(false);
}

UnknownEntries AdminPolicy::Unknown() const {
    const std::optional<std::string> text =
        MachineFirst(machine.unknownEntries, user.unknownEntries);
    return ParseUnknownEntries(text.value_or(""));
}

namespace {

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    // Duplicate lines are kept, and the machine's lines come first.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

std::vector<std::string> AdminPolicy::WhiteLines() const {
    return Joined(machine.whiteLines, user.whiteLines);
}

std::vector<std::string> AdminPolicy::BlackLines() const {
    return Joined(machine.blackLines, user.blackLines);
}

// Compares each key to an empty one, so a single engaged value or a single line makes this true.
bool AdminPolicy::Any() const { return machine != PolicyKey{} || user != PolicyKey{}; }

// The lists stay split by key, unlike WhiteLines and BlackLines; the two choices use the merged
// values.
void AdminPolicy::ApplyTo(ListPolicy& lists) const {
    lists.machineWhite.Assign(machine.whiteLines);
    lists.machineBlack.Assign(machine.blackLines);
    lists.userWhite.Assign(user.whiteLines);
    lists.userBlack.Assign(user.blackLines);
    lists.userListsDisabled = UserListsDisabled();
    lists.unknownEntries = Unknown();
}

std::string AdminPolicy::Summary() const {
    if (!Any()) return "none";
    const auto onOff = [](const std::optional<bool>& value) {
        return value ? (*value ? "on" : "off") : "not set";
    };
    // The counts add both keys: 2 machine lines plus 3 user lines prints "white list 5 lines".
    return "white list " + std::to_string(machine.whiteLines.size() + user.whiteLines.size()) +
           " lines, black list " +
           std::to_string(machine.blackLines.size() + user.blackLines.size()) +
           " lines, unknown entries " + UnknownEntriesText(Unknown()) + ", user lists " +
           (UserListsDisabled() ? "disabled" : "enabled") + ", load at startup " +
           onOff(LoadAtStartup()) + ", update check at start " + onOff(UpdateCheckAtStart());
}

}  // namespace pellaro
