/*
 * Tests ApplyScan, which compares one scan's entry lines with the saved snapshot and the white and
 * black lists, and reports each decision through a ScanEffects object. RecordingEffects records
 * those calls in order, so a test can check what was removed, warned about, grouped or allowed,
 * and in which sequence. The fixture keeps the snapshot, the lists and the log between Scan calls,
 * so most tests prime the snapshot with a first scan and then check a second one. RowsOf,
 * WarningText, JudgeByLists and ParseUnknownEntries are checked here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FakeLogEnvironment.h"
#include "monitor/ScanPolicy.h"

using namespace pellaro;

namespace {

// Passed as the running program's path; the own-entry tests show that a line whose command runs
// exactly this file is treated as the program's own.
constexpr char kProgram[] = "C:\\Apps\\Pellaro.exe";
constexpr char kOwnLine[] = "HKCU:Run\tPellaro\tC:\\Apps\\Pellaro.exe /minimized";

class RecordingEffects : public ScanEffects {
public:
    // The bool argument is ignored; "(policy)" in the event lets the tests tell a policy removal
    // from a list removal.
    void RemoveEntry(const TSuEntry& entry, bool, RemovalReason reason) override {
        removed.push_back(EntryToLine(entry));
        events.push_back("remove " + entry.Name +
                         (reason == RemovalReason::kPolicy ? " (policy)" : ""));
    }
    void AllowedByPolicy(const TSuEntry& entry) override {
        events.push_back("allow " + entry.Name);
    }
    void ShowWarning(const TSuEntry& entry) override {
        warned.push_back(EntryToLine(entry));
        events.push_back("warn " + entry.Name);
        // Running the scripted answer inside the warning lets a test change the lists in the
        // middle of a scan, as a user answering an open warning would.
        if (answer) answer(entry);
    }
    // Each call replaces the stored lines, so only the last call's lines are kept.
    void WillWarn(const std::vector<std::string>& lines) override { willWarn = lines; }
    void ShowWarnings(const std::vector<TSuEntry>& entries) override {
        for (const TSuEntry& entry : entries) events.push_back("group " + entry.Name);
    }
    std::vector<std::string> willWarn;
    std::vector<std::string> removed;
    std::vector<std::string> warned;
    std::vector<std::string> events;              // both, in the order they came
    std::function<void(const TSuEntry&)> answer;  // the user's, while a warning is open
};

// Runs scans over given location contents, as the main window does.
class ScanPolicyTest : public ::testing::Test {
protected:
    // Effects are reset so that the checks see this scan only, while the snapshot, lists and log
    // carry over. The tests treat a true result as "the snapshot changed and the view needs
    // rebuilding".
    bool Scan(std::vector<std::string> lines, bool firstScan = false, bool group = false,
              const ListPolicy* policy = nullptr) {
        effects_ = RecordingEffects();
        return ApplyScan(snapshot_, std::move(lines), white_, black_, kProgram, firstScan, &log_,
                         effects_, nullptr, group, policy);
    }

    AsciiTextComparer comparer_;
    // All three lists share one ASCII comparer; in the tests below, list matches ignore case in
    // location, name and command.
    EntryLineList snapshot_{comparer_};
    EntryLineList white_{comparer_};
    EntryLineList black_{comparer_};
    test::FakeLogEnvironment environment_;
    // The log goes through a fake environment so that test::Messages can read back what was
    // written.
    TKLog log_{"x.log", false, 10000, environment_};
    RecordingEffects effects_;
};

}  // namespace

// With no earlier snapshot, nothing is warned; only black-listed lines are removed. Here the
// black-list line differs from the scanned one only in case and still matches.
TEST_F(ScanPolicyTest, FirstScanRemovesBlackListedAndStaysSilentOnTheRest) {
    black_.Add("hkcu:run\tBAD\tc:\\bad.exe");
    EXPECT_TRUE(Scan({"HKCU:Run\tBad\tC:\\bad.exe", "HKCU:Run\tNew\tC:\\new.exe"}, true));
    EXPECT_EQ(effects_.removed, std::vector<std::string>{"HKCU:Run\tBad\tC:\\bad.exe"});
    EXPECT_TRUE(effects_.warned.empty());
    EXPECT_EQ(test::Messages(log_), (std::vector<std::string>{"Auto remove : Bad [C:\\bad.exe]"}));
    EXPECT_EQ(snapshot_.Count(), 2u) << "removed entries stay in this scan's snapshot";
}

TEST_F(ScanPolicyTest, ANewEntryIsWarnedAboutOnceWithTheWarningLogged) {
    Scan({"HKCU:Run\tOld\tC:\\old.exe"}, true);
    // Old is in the snapshot and New is not, so only New is warned. Its logged warning uses tabs
    // where WarningText uses "\n\r".
    EXPECT_TRUE(Scan({"HKCU:Run\tOld\tC:\\old.exe", "HKLM:Run\tNew\tC:\\new.exe -x"}));
    EXPECT_EQ(effects_.warned, std::vector<std::string>{"HKLM:Run\tNew\tC:\\new.exe -x"});
    EXPECT_EQ(test::Messages(log_).back(),
              "New Startup Entry detected :\t\tLocation : HKLM:Run\tName : New\tCommand : "
              "C:\\new.exe -x\t");
    // Feeding the same lines again finds nothing new, and ApplyScan returns false.
    EXPECT_FALSE(Scan({"HKCU:Run\tOld\tC:\\old.exe", "HKLM:Run\tNew\tC:\\new.exe -x"}))
        << "a steady state rebuilds nothing";
    EXPECT_TRUE(effects_.warned.empty());
}

TEST_F(ScanPolicyTest, ChangesAndTheirConsequences) {
    const std::vector<std::string> base = {"HKCU:Run\tA\tC:\\a.exe", "HKCU:Run\tB\tC:\\b.exe"};
    // A changed command gives a new identity and is warned. A case-only change, a reorder or a
    // vanished line still returns true but warns nothing, and a line with an empty command is
    // never warned. New lines are warned in scan order.
    const struct {
        const char* what;
        std::vector<std::string> next;
        bool rebuild;
        std::vector<std::string> warned;
    } cases[] = {
        {"command changed is new",
         {"HKCU:Run\tA\tC:\\a2.exe", base[1]},
         true,
         {"HKCU:Run\tA\tC:\\a2.exe"}},
        {"case-only change", {"HKCU:Run\tA\tC:\\A.EXE", base[1]}, true, {}},
        {"reordered", {base[1], base[0]}, true, {}},
        {"one vanished", {base[0]}, true, {}},
        {"nothing changed", base, false, {}},
        {"empty data is never warned", {base[0], base[1], "HKCU:Run\tEmpty\t"}, true, {}},
        {"two new in scan order",
         {"HKLM:Run\tZ\tC:\\z.exe", base[0], base[1], "HKCU:Run\tY\tC:\\y.exe"},
         true,
         {"HKLM:Run\tZ\tC:\\z.exe", "HKCU:Run\tY\tC:\\y.exe"}},
    };
    for (const auto& c : cases) {
        // Each round starts with a first scan of base, so a case's lines never leak into the next
        // case's snapshot.
        Scan(base, true);
        EXPECT_EQ(Scan(c.next), c.rebuild) << c.what;
        EXPECT_EQ(effects_.warned, c.warned) << c.what;
        EXPECT_TRUE(effects_.removed.empty()) << c.what;
    }
}

// kOwnLine is black-listed, yet it is neither removed nor warned. A Pellaro entry whose command
// points elsewhere is not the program's own, so it is warned as new.
TEST_F(ScanPolicyTest, OwnEntryIsNeverWarnedNorRemovedEvenWhenBlackListed) {
    black_.Add(kOwnLine);
    Scan({}, true);
    Scan({kOwnLine, "HKCU:Run\tPellaro\tC:\\Elsewhere\\Pellaro.exe /minimized"});
    EXPECT_TRUE(effects_.removed.empty());
    EXPECT_EQ(effects_.warned,
              std::vector<std::string>{"HKCU:Run\tPellaro\tC:\\Elsewhere\\Pellaro.exe /minimized"});
}

TEST_F(ScanPolicyTest, WhiteListWinsOverBlackList) {
    white_.Add("HKCU:Run\tBoth\tC:\\both.exe");
    black_.Add("HKCU:Run\tBoth\tC:\\both.exe");
    black_.Add("HKCU:Run\tBlack\tC:\\black.exe");
    Scan({}, true);
    // Both stays because the white list is checked first. Black under RunOnce does not match the
    // Run line on the black list and is warned. Black under Run with an upper-case command matches
    // and is removed.
    Scan({"HKCU:Run\tBoth\tC:\\both.exe", "HKCU:RunOnce\tBlack\tC:\\black.exe",
          "HKCU:Run\tBlack\tC:\\BLACK.exe"});
    EXPECT_EQ(effects_.removed, std::vector<std::string>{"HKCU:Run\tBlack\tC:\\BLACK.exe"});
    EXPECT_EQ(effects_.warned, std::vector<std::string>{"HKCU:RunOnce\tBlack\tC:\\black.exe"})
        << "the tag is part of the identity";
}

// No removal waits for the answer to a warning; an answer that black-lists
// a line removes its twin further on without a second question.
TEST_F(ScanPolicyTest, TheBlackListActsBeforeAnyWarningAndAnswersCount) {
    black_.Add("HKCU:Run\tLate\tC:\\late.exe");
    Scan({}, true);
    const auto blackListed = [this](const TSuEntry& entry) { black_.Add(EntryToLine(entry)); };
    effects_.answer = blackListed;
    ApplyScan(snapshot_,
              {"HKCU:Run\tAsk\tC:\\ask.exe", "HKCU:Run\tLate\tC:\\late.exe",
               "HKCU:Run\tAsk\tC:\\ask.exe", "HKCU:Run\tOther\tC:\\other.exe"},
              white_, black_, kProgram, false, &log_, effects_);
    // Late comes second in scan order but is removed before the first warning. Answering Ask
    // black-lists its line, so its second copy is removed with no new warning.
    EXPECT_EQ(effects_.events,
              (std::vector<std::string>{"remove Late", "warn Ask", "remove Ask", "warn Other"}));
}

// Scanning with A missing drops it from the snapshot, so its return counts as new.
TEST_F(ScanPolicyTest, ComingBackAfterVanishingIsNewAgain) {
    Scan({"HKCU:Run\tA\tC:\\a.exe"}, true);
    Scan({});
    Scan({"HKCU:Run\tA\tC:\\a.exe"});
    EXPECT_EQ(effects_.warned, std::vector<std::string>{"HKCU:Run\tA\tC:\\a.exe"});
}

// What appeared while the program was not running is judged at its start
// against the snapshot it saved: the black list acts first, and several
// entries to warn about go to one window; the main window learns first
// which lines are unanswered.
TEST_F(ScanPolicyTest, AStartGroupsWhatAppearedMeanwhile) {
    // Assign sets a saved snapshot without a first scan. Calling with firstScan false and group
    // true is how a start after an earlier run is modelled.
    snapshot_.Assign({"HKCU:Run\tOld\tC:\\old.exe"});
    black_.Add("HKCU:Run\tBad\tC:\\bad.exe");
    EXPECT_TRUE(Scan({"HKCU:Run\tOld\tC:\\old.exe", "HKCU:Run\tA\tC:\\a.exe",
                      "HKCU:Run\tBad\tC:\\bad.exe", "HKCU:Run\tB\tC:\\b.exe"},
                     false, true));
    // Bad is removed first; A and B then go to one ShowWarnings call, and WillWarn gets their
    // lines before that call.
    EXPECT_EQ(effects_.events, (std::vector<std::string>{"remove Bad", "group A", "group B"}));
    EXPECT_EQ(effects_.willWarn,
              (std::vector<std::string>{"HKCU:Run\tA\tC:\\a.exe", "HKCU:Run\tB\tC:\\b.exe"}));

    snapshot_.Assign({});
    Scan({"HKCU:Run\tOnly\tC:\\only.exe"}, false, true);
    // With only one entry to warn about, ShowWarning is used even when grouping is asked for.
    EXPECT_EQ(effects_.events, std::vector<std::string>{"warn Only"}) << "one needs no group";
}

TEST(ScanRows, OnlyLinesWithACommandInSnapshotOrder) {
    // The empty line and E, which has no command, are dropped; the nameless line with a command is
    // kept; order follows the input.
    const auto rows = RowsOf({"HKCU:Run\tA\tC:\\a.exe", "HKCU:Run\t\t", "HKCU:Run\tE\t",
                              "Startup (User)\tb.lnk\tC:\\b.exe", "HKCU:Run\t\tC:\\default.exe"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Name, "A");
    EXPECT_EQ(rows[1].Location, "Startup (User)");
    EXPECT_EQ(rows[2].Name, "") << "the default value takes part with an empty name";
    // WarningText puts "\n\r" after each part and two after the heading.
    EXPECT_EQ(WarningText({"HKCU:Run", "N", "C"}),
              "New Startup Entry detected :\n\r\n\rLocation : HKCU:Run\n\rName : N\n\rCommand : "
              "C\n\r");
}

// An administrator's lines come first, the machine's before the user's, a
// "*" command stands for any; what no list holds is asked about, removed or
// allowed as the policy says, and the program's own entry is never removed.
TEST_F(ScanPolicyTest, APolicyDecidesBeforeTheUsersListsAndForUnknownEntries) {
    ListPolicy policy(comparer_);
    policy.machineWhite.Assign({"HKCU:Run\tUpdater\t*"});
    policy.machineBlack.Assign({"HKCU:Run\tAdware\tC:\\ad.exe", kOwnLine});
    policy.userWhite.Assign({"HKCU:Run\tAdware\tC:\\ad.exe"});  // the machine's wins
    policy.userBlack.Assign({"HKCU:Run\tTool\tC:\\tool.exe"});
    white_.Add("HKCU:Run\tTool\tC:\\tool.exe");  // the policy's wins
    black_.Add("HKCU:Run\tMine\tC:\\mine.exe");
    const std::vector<std::string> lines = {"HKCU:Run\tUpdater\tC:\\Updater\\v2\\up.exe",
                                            "HKCU:Run\tAdware\tC:\\ad.exe",
                                            "HKCU:Run\tTool\tC:\\tool.exe",
                                            "HKCU:Run\tMine\tC:\\mine.exe",
                                            "HKCU:Run\tNew\tC:\\new.exe",
                                            kOwnLine};
    // Updater matches the machine's "*" white line and is never touched. Adware's machine black
    // line beats the user's policy white line. Tool's user policy black line beats the user's own
    // white list. Mine falls to the user's black list, unless user lists are disabled, in which
    // case it is treated as unknown. New follows unknownEntries, and the own line is never
    // removed.
    const struct {
        UnknownEntries unknown;
        bool userListsDisabled;
        std::vector<std::string> events;
    } cases[] = {
        {UnknownEntries::kAsk, false, {"remove Adware", "remove Tool", "remove Mine", "warn New"}},
        {UnknownEntries::kRemove,
         false,
         {"remove Adware", "remove Tool", "remove Mine", "remove New (policy)"}},
        {UnknownEntries::kAllow, true, {"remove Adware", "remove Tool", "allow Mine", "allow New"}},
    };
    for (const auto& c : cases) {
        policy.unknownEntries = c.unknown;
        policy.userListsDisabled = c.userListsDisabled;
        // Clearing the snapshot and running an empty first scan gives every case the same start.
        snapshot_.Clear();
        Scan({}, true, false, &policy);
        Scan(lines, false, false, &policy);
        EXPECT_EQ(effects_.events, c.events) << UnknownEntriesText(c.unknown);
    }
    // The log grows across all cases, so both the kRemove and the kAllow messages are in it.
    const std::vector<std::string> logged = test::Messages(log_);
    EXPECT_NE(
        std::find(logged.begin(), logged.end(), "Removed by policy : HKCU:Run\tNew\tC:\\new.exe"),
        logged.end());
    EXPECT_NE(
        std::find(logged.begin(), logged.end(), "Allowed by policy : HKCU:Run\tNew\tC:\\new.exe"),
        logged.end());

    snapshot_.Clear();
    // The last case's settings still hold (allow, user lists disabled). A first scan still applies
    // list removals, but it gives no verdict on entries that no list holds.
    Scan(lines, true, false, &policy);
    EXPECT_EQ(effects_.events, (std::vector<std::string>{"remove Adware", "remove Tool"}))
        << "the first scan removes what a list says, and allows the rest quietly";
}

// JudgeByLists reports which list holds a line and whether a policy list decided it. A machine "*"
// line matches any command, including an empty one, with location and name compared ignoring case,
// but only at its own location and name. The user policy black list beats the user's white list.
TEST(ListPolicy, WhoDecidesALine) {
    AsciiTextComparer comparer;
    EntryLineList white(comparer), black(comparer);
    white.Add("HKCU:Run\tMine\tC:\\mine.exe");
    ListPolicy policy(comparer);
    policy.machineWhite.Assign({"HKLM:Run\tAgent\t*"});
    policy.userBlack.Assign({"HKCU:Run\tMine\tc:\\MINE.exe"});
    const struct {
        const char* line;
        ListedOn listed;
        bool byPolicy;
    } cases[] = {
        {"HKLM:Run\tAgent\tC:\\any\\agent.exe /q", ListedOn::kWhite, true},
        {"hklm:run\tAGENT\t", ListedOn::kWhite, true},               // "*" even for no command
        {"HKCU:Run\tAgent\tC:\\agent.exe", ListedOn::kNone, false},  // another location
        {"HKLM:Run\tAgent2\tC:\\agent.exe", ListedOn::kNone, false},
        {"HKCU:Run\tMine\tC:\\mine.exe", ListedOn::kBlack, true},
        {"HKCU:Run\tOther\t*", ListedOn::kNone, false},  // a "*" command of an entry is itself
    };
    for (const auto& c : cases) {
        const ListJudgement judged =
            JudgeByLists(c.line, comparer.IdentityKey(c.line), white, black, &policy);
        EXPECT_EQ(judged.listed, c.listed) << c.line;
        EXPECT_EQ(judged.byPolicy, c.byPolicy) << c.line;
    }
    const std::string mine = "HKCU:Run\tMine\tC:\\mine.exe";
    // With no policy, only the user's lists decide.
    EXPECT_EQ(JudgeByLists(mine, comparer.IdentityKey(mine), white, black, nullptr).listed,
              ListedOn::kWhite)
        << "no policy: the user's lists";
    for (const auto& [text, choice] :
         {std::pair{"remove", UnknownEntries::kRemove}, std::pair{"ALLOW", UnknownEntries::kAllow},
          std::pair{"ask", UnknownEntries::kAsk}, std::pair{"delete", UnknownEntries::kAsk},
          std::pair{"", UnknownEntries::kAsk}}) {
        // Parsing ignores case, and any other word or empty text falls back to asking.
        EXPECT_EQ(ParseUnknownEntries(text), choice) << text;
    }
}
