// The guard's rules with a machine in memory and a user who answers from a
// script: what is removed, what is asked, what is known, across scans and
// across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "FakeLogEnvironment.h"
#include "lists/ListFile.h"
#include "monitor/StartupApproval.h"
#include "monitor/StartupGuard.h"

using namespace pellaro;

namespace {

constexpr char kProgram[] = "C:\\Apps\\Pellaro.exe";

// The machine's entries as lines, the journal as records, the data files
// as texts. Each failure a test needs is a switch.
class MemoryStore : public GuardStore {
public:
    std::vector<std::string> ReadEntries(TKLog*) override { return entries; }
    std::vector<std::string> LocationTags() override { return tags; }
    RemovalResult Remove(const TSuEntry& entry, RemovalReason reason, TKLog*) override {
        const auto at = std::find(entries.begin(), entries.end(), EntryToLine(entry));
        if (at == entries.end()) return RemovalResult::kGone;
        if (!journalWritable) return RemovalResult::kNotJournaled;
        if (!administrator) return RemovalResult::kNeedsAdministrator;
        entries.erase(at);
        RemovalRecord record;
        record.reason = reason;
        record.location = entry.Location;
        record.name = entry.Name;
        record.command = entry.Command;
        journal.push_back(record);
        return RemovalResult::kRemoved;
    }
    RestoreResult Restore(
        const RemovalRecord& record, TKLog*,
        const std::function<bool(const RemovalRecord&)>& allowOverwrite) override {
        const std::string prefix = record.location + "\t" + record.name + "\t";
        const auto taken = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& line) { return line.starts_with(prefix); });
        if (taken != entries.end() && !allowOverwrite(record)) return RestoreResult::kDeclined;
        if (taken != entries.end()) entries.erase(taken);
        entries.push_back(EntryToLine(RecordEntry(record)));
        journal.erase(std::find(journal.begin(), journal.end(), record));
        return RestoreResult::kRestored;
    }
    std::vector<RemovalRecord> Records(TKLog*) override { return journal; }
    bool Forget(const std::vector<RemovalRecord>& records, TKLog*) override {
        if (!journalWritable) return false;
        for (const RemovalRecord& record : records) {
            journal.erase(std::find(journal.begin(), journal.end(), record));
        }
        return true;
    }
    bool CopyExists(const RemovalRecord&) override { return true; }
    std::optional<std::string> ReadDataFile(const char* fileName) override {
        if (unreadable.contains(fileName)) {
            throw std::runtime_error(std::string("Unable to read ") + fileName);
        }
        const auto found = files.find(fileName);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    void WriteDataFile(const char* fileName, const std::string& text) override {
        if (!filesWritable) throw std::runtime_error(std::string("Unable to save ") + fileName);
        files[fileName] = text;
    }

    std::vector<std::string> entries;
    std::vector<std::string> tags = {"HKCU:Run"};
    std::vector<RemovalRecord> journal;
    std::map<std::string, std::string> files;
    bool journalWritable = true;
    bool filesWritable = true;
    bool administrator = true;         // false: Windows refuses the change (a service, a task)
    std::set<std::string> unreadable;  // there, but locked
};

// The user: each warning is answered by `answer` (nothing: the close box).
class ScriptedPrompts : public GuardPrompts {
public:
    void Warn(const TSuEntry& entry) override {
        warned.push_back(entry.Name);
        if (answer) answer(entry);
    }
    void WarnAll(const std::vector<TSuEntry>& entries) override {
        std::string names;
        for (const TSuEntry& entry : entries) names += (names.empty() ? "" : ",") + entry.Name;
        warned.push_back("[" + names + "]");
        for (const TSuEntry& entry : entries) {
            if (answer) answer(entry);
        }
    }
    bool AllowOverwrite(const RemovalRecord& record) override {
        asked.push_back(record.name);
        if (onAsk) onAsk();
        return overwrite;
    }
    void RefuseSelfBlackListing() override { ++refusals; }
    bool Closing() const override { return closing; }

    std::function<void(const TSuEntry&)> answer;
    std::function<void()> onAsk;
    std::vector<std::string> warned;
    std::vector<std::string> asked;
    bool overwrite = true;
    bool closing = false;
    int refusals = 0;
};

std::string Line(const std::string& name, const std::string& command = "C:\\x.exe") {
    return "HKCU:Run\t" + name + "\t" + command;
}

// One run of the program: a guard over the shared machine and data files.
struct ProgramRun {
    explicit ProgramRun(MemoryStore& store)
        : guard(store, prompts, &log, kProgram, comparer, [this] { return now; }) {
        guard.LoadLists();
        guard.LoadSnapshot();
    }
    std::vector<std::string> ScanWarned() {
        prompts.warned.clear();
        guard.Scan();
        return prompts.warned;
    }

    AsciiTextComparer comparer;
    test::FakeLogEnvironment environment;
    TKLog log{"", false, 10000, environment};
    ScriptedPrompts prompts;
    uint64_t now = 1000;
    StartupGuard guard;
};

using Names = std::vector<std::string>;

}  // namespace

// One new entry in each situation the rules tell apart, first match wins:
// known, no command, white-listed, the program's own, black-listed, and
// otherwise asked about.
TEST(StartupGuard, EachNewEntryMeetsTheFirstRuleThatMatches) {
    const std::string own = "HKCU:Run\tPellaro\tC:\\Apps\\Pellaro.exe /minimized";
    const struct {
        const char* what;
        std::string line;
        std::string white;  // list file contents
        std::string black;
        bool warned;
        bool removed;
    } cases[] = {
        {"unknown", Line("Tool"), "", "", true, false},
        {"no command", "HKCU:Run\tEmpty\t", "", "", false, false},
        {"white-listed, any case", Line("Tool"), "hkcu:run\ttool\tc:\\X.EXE\r\n", "", false, false},
        {"white list before black list", Line("Tool"), "HKCU:Run\tTool\tC:\\x.exe\r\n",
         "HKCU:Run\tTool\tC:\\x.exe\r\n", false, false},
        {"the program's own, even black-listed", own, "", own + "\r\n", false, false},
        {"black-listed", Line("Tool"), "", "HKCU:Run\tTool\tC:\\x.exe\r\n", false, true},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        store.files[kWhiteListFile] = c.white;
        store.files[kBlackListFile] = c.black;
        ProgramRun run(store);
        run.guard.Scan();
        store.entries = {c.line};
        EXPECT_EQ(run.ScanWarned().size(), c.warned ? 1u : 0u) << c.what;
        EXPECT_EQ(store.entries.empty(), c.removed) << c.what;
        EXPECT_TRUE(run.guard.Snapshot().Contains(c.line) != c.removed) << c.what;
    }
}

TEST(StartupGuard, TheBlackListActsBeforeAnyWarningAndAnswersAreKept) {
    MemoryStore store;
    store.files[kBlackListFile] = Line("Bad") + "\r\n";
    store.entries = {Line("Old")};
    {
        ProgramRun first(store);
        EXPECT_EQ(first.ScanWarned(), Names{}) << "the first run knows no snapshot: quiet";
        store.entries = {Line("Old"), Line("New"), Line("Bad"), Line("Other")};
        first.prompts.answer = [&](const TSuEntry& entry) {
            // While the first warning is open, the black-listed entry is gone.
            EXPECT_EQ(std::count(store.entries.begin(), store.entries.end(), Line("Bad")), 0);
            if (entry.Name == "New") first.guard.AddToBlackList({entry});
            if (entry.Name == "Other") first.guard.AddToWhiteList({entry});
        };
        EXPECT_EQ(first.ScanWarned(), (Names{"New", "Other"}));
        EXPECT_EQ(store.entries, (Names{Line("Old"), Line("Other")}));
        EXPECT_EQ(first.ScanWarned(), Names{}) << "answered: known";

        store.entries.push_back(Line("New"));  // written straight back
        EXPECT_EQ(first.ScanWarned(), Names{});
        EXPECT_EQ(store.entries, (Names{Line("Old"), Line("Other")})) << "removed again";
        first.guard.Close();
    }
    EXPECT_EQ(ParseListText(store.files[kBlackListFile]), (Names{Line("Bad"), Line("New")}));
    EXPECT_EQ(ParseListText(store.files[kWhiteListFile]), Names{Line("Other")});
    EXPECT_EQ(store.journal.size(), 3u);
}

// What Task Manager disabled is listed apart and never asked about, nor
// removed by the black list, since Windows does not start it; switched back
// on, it is new: warned about once (or removed when black-listed).
TEST(StartupGuard, ADisabledEntryIsJudgedOnlyWhenSwitchedBackOn) {
    MemoryStore store;
    store.files[kBlackListFile] = Line("Bad") + "\r\n";
    store.entries = {Line("Old")};
    ProgramRun run(store);
    run.guard.Scan();
    store.entries = {Line("Old") + kDisabledMark, Line("Quiet") + kDisabledMark,
                     Line("Bad") + kDisabledMark};
    EXPECT_EQ(run.ScanWarned(), Names{}) << "switching off asks nothing";
    EXPECT_EQ(run.guard.DisabledLines(), (Names{Line("Old"), Line("Quiet"), Line("Bad")}));
    EXPECT_FALSE(run.guard.Snapshot().Contains(Line("Old")));
    EXPECT_EQ(store.entries.size(), 3u) << "nothing removed while disabled";

    store.entries = {Line("Old"), Line("Quiet") + kDisabledMark, Line("Bad")};
    EXPECT_EQ(run.ScanWarned(), Names{"Old"});
    EXPECT_TRUE(run.guard.WasReEnabled(LineToEntry(Line("Old"))));
    EXPECT_FALSE(run.guard.WasReEnabled(LineToEntry(Line("Quiet"))));
    EXPECT_EQ(store.entries, (Names{Line("Old"), Line("Quiet") + kDisabledMark}))
        << "the black list acts once it is on";
    EXPECT_EQ(run.ScanWarned(), Names{}) << "answered: known";
    const auto& lines = run.log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.ends_with("Re-enabled : " + Line("Old"));
    }));
}

// A removed line is no longer known: what comes back is judged again, also
// when the user removed it (asked again) rather than the black list.
TEST(StartupGuard, ARemovedEntryThatComesBackIsNewAgain) {
    MemoryStore store;
    store.entries = {Line("Tool")};
    ProgramRun run(store);
    run.guard.Scan();
    run.guard.Remove(LineToEntry(Line("Tool")), RemovalReason::kUser);
    EXPECT_TRUE(store.entries.empty());
    EXPECT_FALSE(run.guard.Snapshot().Contains(Line("Tool")));
    store.entries = {Line("Tool")};
    EXPECT_EQ(run.ScanWarned(), Names{"Tool"});
}

// A removal whose record cannot be written removes nothing, is reported
// once, and its line stays known: the black list does not retry it (and
// log it) at every scan.
TEST(StartupGuard, ARemovalThatCannotBeRecordedLeavesTheEntryAndIsReportedOnce) {
    MemoryStore store;
    store.entries = {Line("Kept")};
    ProgramRun run(store);
    run.guard.Scan();
    store.journalWritable = false;
    run.guard.AddToBlackList({LineToEntry(Line("Kept"))});
    EXPECT_EQ(store.entries, Names{Line("Kept")});
    EXPECT_EQ(run.guard.TakeUnjournaled(), Names{Line("Kept")});
    EXPECT_TRUE(run.guard.TakeUnjournaled().empty());
    EXPECT_EQ(run.ScanWarned(), Names{});
    EXPECT_TRUE(run.guard.TakeUnjournaled().empty()) << "not retried: the line is known";

    // The user's own removal of an entry already gone is reported; the
    // black list meeting one during a scan is not.
    run.guard.Remove(LineToEntry(Line("Gone")), RemovalReason::kUser);
    EXPECT_EQ(run.guard.TakeNotRemoved(), Names{Line("Gone")});
}

// Without administrator rights a service cannot be disabled: the entry
// stays, nothing is recorded, the refusal is reported once (with the offer
// to start again as administrator), and the black list does not retry it
// at every scan.
TEST(StartupGuard, ARemovalOnlyAnAdministratorMayMakeIsReportedOnceAndRecordsNothing) {
    MemoryStore store;
    const std::string service = "Service\tUpdater\tC:\\u.exe";
    store.entries = {service};
    ProgramRun run(store);
    run.guard.Scan();
    store.administrator = false;
    run.guard.AddToBlackList({LineToEntry(service)});
    EXPECT_EQ(store.entries, Names{service});
    EXPECT_TRUE(store.journal.empty());
    EXPECT_EQ(run.guard.TakeNeedsAdministrator(), Names{service});
    EXPECT_TRUE(run.guard.TakeNotRemoved().empty()) << "one report, the one that can help";
    run.guard.Scan();
    EXPECT_TRUE(run.guard.TakeNeedsAdministrator().empty()) << "not retried at every scan";
}

// A list that is there but cannot be read is never written over: the
// user's lines would be replaced by nothing.
TEST(StartupGuard, AListThatCannotBeReadIsNeverWrittenOver) {
    MemoryStore store;
    store.files[kWhiteListFile] = Line("Mine") + "\r\n";
    store.unreadable.insert(kWhiteListFile);
    store.entries = {Line("Tool")};
    ProgramRun run(store);
    run.guard.Scan();
    EXPECT_THROW(run.guard.AddToWhiteList({LineToEntry(Line("Tool"))}), std::runtime_error);
    EXPECT_EQ(store.files[kWhiteListFile], Line("Mine") + "\r\n");
    EXPECT_FALSE(store.files.contains(kBlackListFile));
    EXPECT_NE(run.log.Lines().back().find("Unable to read white.lst"), std::string::npos)
        << run.log.Lines().back();
}

TEST(StartupGuard, ListsThatCannotBeSavedStopTheBlackListBeforeAnyRemoval) {
    MemoryStore store;
    store.entries = {Line("Tool")};
    ProgramRun run(store);
    run.guard.Scan();
    store.filesWritable = false;
    EXPECT_THROW(run.guard.AddToBlackList({LineToEntry(Line("Tool"))}), std::runtime_error);
    EXPECT_EQ(store.entries, Names{Line("Tool")});
}

// Asked to black-list itself, the program says no, and removes its entry
// as asked.
TEST(StartupGuard, TheProgramsOwnEntryIsRefusedTheBlackListButRemoved) {
    MemoryStore store;
    const std::string own = "HKCU:Run\tPellaro\tC:\\Apps\\Pellaro.exe /minimized";
    store.entries = {own};
    ProgramRun run(store);
    run.guard.Scan();
    run.guard.AddToBlackList({LineToEntry(own)});
    EXPECT_EQ(run.prompts.refusals, 1);
    EXPECT_EQ(run.guard.BlackList().Count(), 0u);
    EXPECT_TRUE(store.entries.empty());
}

// A restored entry is known at once; one that was black-listed goes to the
// white list, so it is neither removed again nor asked about. Each record
// is whole before the next one's question: a close during that question
// leaves the first restored and off the black list, and restores no more.
TEST(StartupGuard, EachRestoreIsWholeBeforeTheNextQuestion) {
    MemoryStore store;
    store.entries = {Line("First"), Line("Second"), Line("Third")};
    ProgramRun run(store);
    run.guard.Scan();
    for (const char* name : {"Third", "Second", "First"}) {
        run.guard.AddToBlackList({LineToEntry(Line(name))});
    }
    store.entries = {Line("Second", "C:\\other.exe")};
    run.guard.Scan();
    run.prompts.onAsk = [&] { run.prompts.closing = true; };
    run.prompts.overwrite = false;
    std::vector<RemovalRecord> records = run.guard.Records();
    std::reverse(records.begin(), records.end());  // First, Second, Third
    run.guard.RestoreRecords(records);

    EXPECT_EQ(run.prompts.asked, Names{"Second"});
    EXPECT_EQ(store.entries, (Names{Line("Second", "C:\\other.exe"), Line("First")}));
    EXPECT_EQ(ParseListText(store.files[kBlackListFile]), (Names{Line("Third"), Line("Second")}));
    EXPECT_EQ(ParseListText(store.files[kWhiteListFile]), Names{Line("First")});
    EXPECT_TRUE(run.guard.Snapshot().Contains(Line("First")));
    EXPECT_EQ(store.journal.size(), 2u);

    run.prompts.closing = false;
    EXPECT_EQ(run.ScanWarned(), Names{}) << "the restored entry is known";
    EXPECT_EQ(store.entries.size(), 2u) << "and not removed again";
}

// What appeared while the program was not running is judged at the next
// start, several at once in one window; a warning the close cut short is
// asked again; only a start with no saved snapshot stays quiet.
TEST(StartupGuard, WhatChangedBetweenRunsIsJudgedAtTheNextStart) {
    MemoryStore store;
    {
        ProgramRun empty(store);
        EXPECT_EQ(empty.ScanWarned(), Names{});
        empty.guard.Close();
    }
    ASSERT_TRUE(store.files.contains(kSnapshotFile)) << "an empty snapshot is saved too";

    store.entries = {Line("One")};
    {
        ProgramRun second(store);
        EXPECT_EQ(second.ScanWarned(), Names{"One"});
        second.guard.Close();
    }
    store.entries = {Line("One"), Line("A"), Line("B")};
    {
        ProgramRun third(store);
        third.prompts.answer = [&](const TSuEntry&) { third.prompts.closing = true; };
        EXPECT_EQ(third.ScanWarned(), Names{"[A,B]"});
        third.guard.Close();
    }
    {
        ProgramRun fourth(store);
        fourth.prompts.answer = [&](const TSuEntry& entry) {
            fourth.guard.AddToWhiteList({entry});
        };
        EXPECT_EQ(fourth.ScanWarned(), Names{"[A,B]"}) << "no answer: asked again";
        EXPECT_EQ(fourth.ScanWarned(), Names{});
        fourth.guard.Close();
    }
    ProgramRun fifth(store);
    EXPECT_EQ(fifth.ScanWarned(), Names{});

    store.files.erase(kSnapshotFile);
    store.entries.push_back(Line("Unseen"));
    ProgramRun fresh(store);
    EXPECT_EQ(fresh.ScanWarned(), Names{}) << "no snapshot: quiet";
}

// A kind of entry added by an upgrade: the last run never read it, so what
// it holds at the first start is known, not hundreds of questions; a new
// entry where the last run did read is still asked about.
TEST(StartupGuard, ALocationTheLastRunDidNotReadIsKnownAtTheNextStart) {
    MemoryStore store;
    store.entries = {Line("Old")};
    {
        ProgramRun before(store);
        before.guard.Scan();
        before.guard.Close();
    }
    store.tags.push_back("Service");
    store.entries = {Line("Old"), Line("New"), "Service\tSpooler\tC:\\s.exe",
                     "Service\tAudio\tC:\\a.exe"};
    {
        ProgramRun upgraded(store);
        EXPECT_EQ(upgraded.ScanWarned(), Names{"New"});
        upgraded.guard.Close();
    }
    store.entries.push_back("Service\tDropper\tC:\\d.exe");
    ProgramRun next(store);
    EXPECT_EQ(next.ScanWarned(), Names{"Dropper"}) << "read last time: new is new";
    EXPECT_FALSE(next.guard.Snapshot().Contains("Service\t\t\x1B")) << "marks are no entries";
}

// A program that writes its black-listed value straight back: removed
// every time, logged in full once a minute, and the snapshot not written
// again for it.
TEST(StartupGuard, AFightIsRemovedEveryTimeButLoggedOnceAndSavesNothing) {
    MemoryStore store;
    store.files[kBlackListFile] = Line("Fighter") + "\r\n";
    ProgramRun run(store);
    run.guard.Scan();
    const std::string snapshot = store.files[kSnapshotFile];
    const size_t logged = run.log.Lines().size();
    for (int i = 0; i < 50; ++i) {
        store.entries = {Line("Fighter")};
        run.now += 100;
        run.guard.Scan();
        EXPECT_TRUE(store.entries.empty());
    }
    EXPECT_TRUE(run.guard.FightingWithin(5000));
    size_t autoRemoved = 0;
    for (size_t i = 0; i + logged < run.log.Lines().size(); ++i) {
        if (run.log.Lines()[i].find("Auto remove") != std::string::npos) ++autoRemoved;
    }
    EXPECT_EQ(autoRemoved, 1u);
    EXPECT_EQ(store.files[kSnapshotFile], snapshot);
}

namespace {

struct RecordingSink : GuardEventSink {
    void Report(const EventRecord& record) override {
        seen.push_back(std::to_string(record.id) + " " + record.strings[1] +
                       (record.strings[3].empty() ? "" : ": " + record.strings[3]));
    }
    std::vector<std::string> seen;
};

}  // namespace

// Each detection, removal and why, restore, policy action and failure is
// one event, the entry's fields as its strings.
TEST(StartupGuard, EachActionIsOneEvent) {
    MemoryStore store;
    store.entries = {Line("Old")};
    ProgramRun run(store);
    RecordingSink sink;
    run.guard.SetEvents(&sink);
    run.guard.Scan();  // the first: quiet
    EXPECT_TRUE(sink.seen.empty());

    store.files["black.lst"];
    run.guard.BlackList().Add(Line("Bad"));
    store.entries = {Line("Old"), Line("Bad"), Line("Asked")};
    run.prompts.answer = [&](const TSuEntry& entry) {
        run.guard.Remove(entry, RemovalReason::kWarning);
    };
    run.guard.Scan();
    EXPECT_EQ(sink.seen, (Names{"1002 Bad", "1000 Asked", "1001 Asked"}));

    sink.seen.clear();
    run.guard.Policy().unknownEntries = UnknownEntries::kRemove;
    store.entries.push_back(Line("Unknown"));
    run.guard.Scan();
    run.guard.Policy().unknownEntries = UnknownEntries::kAllow;
    store.entries.push_back(Line("Allowed"));
    run.guard.Scan();
    run.guard.RestoreRecords({store.journal.back()});
    store.administrator = false;
    run.guard.Remove(LineToEntry(Line("Old")), RemovalReason::kUser);
    EXPECT_EQ(sink.seen, (Names{"1004 Unknown", "1005 Allowed", "1003 Unknown",
                                "2000 Old: only an administrator may remove it"}));
}

TEST(Events, EachEventHasItsIdTypeAndStrings) {
    const TSuEntry entry{"HKCU:Run", "Name", "C:\\x.exe /q"};
    const struct {
        GuardEvent event;
        uint32_t id;
        uint16_t type;
    } cases[] = {
        {GuardEvent::kNewEntry, 1000, kEventInformation},
        {GuardEvent::kRemovedByUser, 1001, kEventInformation},
        {GuardEvent::kRemovedByBlackList, 1002, kEventWarning},
        {GuardEvent::kRestored, 1003, kEventInformation},
        {GuardEvent::kRemovedByPolicy, 1004, kEventWarning},
        {GuardEvent::kAllowedByPolicy, 1005, kEventInformation},
        {GuardEvent::kFailed, 2000, kEventError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventFor(c.event, entry, "why"),
                  (EventRecord{c.id, c.type, {"HKCU:Run", "Name", "C:\\x.exe /q", "why"}}))
            << c.id;
    }
}
