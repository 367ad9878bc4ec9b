/*
 * Checks how AdminPolicy merges a machine and a user policy: each single setting takes the
 * machine's value when it has one, else the user's. The white and black lists of both are kept,
 * the machine's lines first, and ApplyTo copies them into a ListPolicy.
 */
#include <gtest/gtest.h>

#include "app/AdminPolicy.h"

using namespace pellaro;

// The machine's policy wins value by value; the lists of both apply, the
// machine's first.
TEST(AdminPolicy, TheMachinesValueWinsOverTheUsers) {
    AdminPolicy policy;
    EXPECT_FALSE(policy.Any());
    EXPECT_EQ(policy.Summary(), "none");
    policy.user.loadAtStartup = 1;
    policy.user.unknownEntries = "allow";
    policy.user.userListsDisabled = 1;
    policy.user.blackLines = {"HKCU:Run\tU\tC:\\u.exe"};
    EXPECT_EQ(policy.LoadAtStartup(), true);
    EXPECT_EQ(policy.Unknown(), UnknownEntries::kAllow);
    policy.machine.loadAtStartup = 0;
    // The machine writes "Remove" and the user "allow", and both read as their enum values, so the
    // setting's text is matched without regard to case.
    policy.machine.unknownEntries = "Remove";
    policy.machine.userListsDisabled = 0;
    policy.machine.whiteLines = {"HKLM:Run\tM\t*"};
    EXPECT_EQ(policy.LoadAtStartup(), false);
    EXPECT_EQ(policy.UpdateCheckAtStart(), std::nullopt);
    EXPECT_EQ(policy.Unknown(), UnknownEntries::kRemove);
    EXPECT_FALSE(policy.UserListsDisabled());
    policy.user.whiteLines = {"HKCU:Run\tU\t*"};
    EXPECT_EQ(policy.WhiteLines(), (std::vector<std::string>{"HKLM:Run\tM\t*", "HKCU:Run\tU\t*"}))
        << "the machine's lines first, as the editor shows them";
    // With the user's white lines cleared, the summary counts one line per list: the machine's
    // white line and the user's black line.
    policy.user.whiteLines.clear();
    EXPECT_EQ(policy.Summary(),
              "white list 1 lines, black list 1 lines, unknown entries remove, user lists "
              "enabled, load at startup off, update check at start not set");

    AsciiTextComparer comparer;
    ListPolicy lists(comparer);
    policy.ApplyTo(lists);
    EXPECT_EQ(lists.machineWhite.Lines(), policy.machine.whiteLines);
    EXPECT_EQ(lists.userBlack.Lines(), policy.user.blackLines);
    EXPECT_EQ(lists.unknownEntries, UnknownEntries::kRemove);
    EXPECT_FALSE(lists.userListsDisabled);
}
