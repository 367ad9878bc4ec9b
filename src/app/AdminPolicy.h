// An administrator's policy (Group Policy, or an MDM that takes the
// administrative templates): values of SOFTWARE\Policies\Dunmere\Pellaro
// under HKEY_LOCAL_MACHINE (the machine's) and HKEY_CURRENT_USER (the
// user's). Policy wins over the user's own settings; the machine's policy
// over the user's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/ListPolicy.h"

namespace pellaro {

inline constexpr char kPolicyKeyPath[] = "SOFTWARE\\Policies\\Dunmere\\Pellaro";
// Subkeys: each value (any name, REG_SZ) one entry line in the list form.
inline constexpr char kPolicyWhiteList[] = "WhiteList";
inline constexpr char kPolicyBlackList[] = "BlackList";
// REG_SZ: "ask", "remove" or "allow".
inline constexpr char kPolicyUnknownEntries[] = "UnknownEntries";
// REG_DWORD, 1 or 0.
inline constexpr char kPolicyUserListsDisabled[] = "UserListsDisabled";
inline constexpr char kPolicyLoadAtStartup[] = "LoadAtStartup";
inline constexpr char kPolicyUpdateCheckAtStart[] = "UpdateCheckAtStart";

struct PolicyValueName {
    const char* name;
    bool number;  // REG_DWORD; else REG_SZ
};
// Every value the program reads from a policy key (the templates write
// exactly these).
inline constexpr PolicyValueName kPolicyValueNames[] = {
    {kPolicyUnknownEntries, false},
    {kPolicyUserListsDisabled, true},
    {kPolicyLoadAtStartup, true},
    {kPolicyUpdateCheckAtStart, true},
};
inline constexpr const char* kPolicyListKeys[] = {kPolicyWhiteList, kPolicyBlackList};

// One policy key as read; absent values stay empty.
struct PolicyKey {
    std::optional<std::string> unknownEntries;
    std::optional<uint32_t> userListsDisabled;
    std::optional<uint32_t> loadAtStartup;
    std::optional<uint32_t> updateCheckAtStart;
    std::vector<std::string> whiteLines;
    std::vector<std::string> blackLines;
    bool operator==(const PolicyKey&) const = default;
};

struct AdminPolicy {
    PolicyKey machine;
    PolicyKey user;
    bool operator==(const AdminPolicy&) const = default;

    // The machine's value where it sets one, else the user's.
    std::optional<bool> LoadAtStartup() const;
    std::optional<bool> UpdateCheckAtStart() const;
    bool UserListsDisabled() const;
    UnknownEntries Unknown() const;
    // Each list's lines, the machine's then the user's.
    std::vector<std::string> WhiteLines() const;
    std::vector<std::string> BlackLines() const;
    // Sets any value or line at all.
    bool Any() const;
    // The lines and choices the guard judges by.
    void ApplyTo(ListPolicy& lists) const;
    // One line for the log: what the policy sets.
    std::string Summary() const;
};

}  // namespace pellaro
