// Which services are entries, what their command says, and what a removal
// keeps of them.
#include <gtest/gtest.h>

#include "actions/RemovalJournal.h"
#include "monitor/ServiceRules.h"
#include "monitor/TaskRules.h"

using namespace pellaro;

// A plain service's command is its image path as stored. A shared-process service gets " |
// ServiceDll: " and the DLL path appended. A driver (type 1) with no path gets
// System32\drivers\<name>.sys, and any other service with no path stays empty. Only boot, system
// and auto start count as starting by itself.
TEST(ServiceRules, TheCommandIsWhatRuns) {
    const struct {
        const char* what;
        ServiceFacts facts;
        const char* command;
    } cases[] = {
        {"a program",
         {"Updater", kAutoStart, false, 0x10, "\"C:\\U\\u.exe\" -s", ""},
         "\"C:\\U\\u.exe\" -s"},
        {"a shared process names its DLL",
         {"Helper", kAutoStart, true, 0x20, "%SystemRoot%\\system32\\svchost.exe -k netsvcs",
          "%SystemRoot%\\System32\\helper.dll"},
         "%SystemRoot%\\system32\\svchost.exe -k netsvcs | ServiceDll: "
         "%SystemRoot%\\System32\\helper.dll"},
        {"a driver without a path is Windows' default",
         {"hidden", kSystemStart, false, 1, "", ""},
         "System32\\drivers\\hidden.sys"},
        {"a service without a path stays without", {"odd", kAutoStart, false, 0x10, "", ""}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ServiceCommand(c.facts), c.command) << c.what;

    EXPECT_TRUE(StartsByItself(kBootStart));
    EXPECT_TRUE(StartsByItself(kSystemStart));
    EXPECT_TRUE(StartsByItself(kAutoStart));
    EXPECT_FALSE(StartsByItself(kDemandStart));
    EXPECT_FALSE(StartsByItself(kDisabledStart));
}

// Each self-starting type round-trips with and without delay, but the delay survives only for auto
// start. The rejected texts show the parser takes only the exact form: no spaces, sign, leading
// zero or capital in "delayed", and neither "3" nor "4".
TEST(ServiceRules, AStartTypeComesBackAsItWasAndNothingElseParses) {
    for (const uint32_t start : {kBootStart, kSystemStart, kAutoStart}) {
        for (const bool delayed : {false, true}) {
            const std::optional<StartType> parsed = ParseStartType(StartTypeText(start, delayed));
            ASSERT_TRUE(parsed) << start;
            EXPECT_EQ(parsed->start, start);
            EXPECT_EQ(parsed->delayed, delayed && start == kAutoStart) << start;
        }
    }
    for (const char* text : {"", "3", "4", "2 Delayed", " 2", "2 delayed ", "-1", "02"}) {
        EXPECT_FALSE(ParseStartType(text)) << '"' << text << '"';
    }
}

// A journal record of a service is checked like any other: a name that is
// no service's, a start type that would not start it, or value data is
// damage.
TEST(ServiceRules, ForgedServiceRecordsAreDamaged) {
    // Builds a sound service record whose data is start-type text, so each check below changes one
    // field.
    const auto record = [](std::string name, std::string data) {
        RemovalRecord r;
        r.time = "2026-12-13 04:00:00";
        r.location = "Service";
        r.name = std::move(name);
        r.data = std::move(data);
        r.command = "C:\\s.exe";
        r.kind = "service";
        return r;
    };
    // RecordFault returns empty text for a sound record and a reason otherwise. A backslash, a
    // slash or an empty name is rejected, as are "4", a value type and a moved file.
    EXPECT_EQ(RecordFault(record("Updater", "2 delayed")), "");
    EXPECT_NE(RecordFault(record("..\\Updater", "2")), "");
    EXPECT_NE(RecordFault(record("Upd/ater", "2")), "");
    EXPECT_NE(RecordFault(record("", "2")), "");
    EXPECT_NE(RecordFault(record("Updater", "4")), "") << "restoring must not disable";
    RemovalRecord typed = record("Updater", "2");
    typed.type = 1;
    EXPECT_NE(RecordFault(typed), "");
    RemovalRecord moved = record("Updater", "2");
    moved.movedFile = "x";
    EXPECT_NE(RecordFault(moved), "");
}

// A task's path, and what its journal record may hold.
TEST(TaskRules, PathsAndForgedTaskRecords) {
    // A task path needs a leading backslash and non-empty segments, with no "..", forward slash,
    // control character or trailing backslash. Spaces and dots inside a segment are fine.
    for (const char* path : {"\\Updater", "\\Vendor\\Updater", "\\A B\\c.d"}) {
        EXPECT_TRUE(IsTaskPath(path)) << path;
    }
    for (const char* path : {"", "\\", "Updater", "\\Vendor\\", "\\..\\x", "\\a\\..\\b", "\\a/b",
                             "\\a\\\\b", "\\a\x01"}) {
        EXPECT_FALSE(IsTaskPath(path)) << path;
    }
    RemovalRecord r;
    r.time = "2026-12-13 04:00:00";
    r.location = "Task";
    r.name = "\\Vendor\\Updater";
    r.data = "<Task/>";
    r.command = "C:\\u.exe";
    EXPECT_EQ(RecordFault(r), "");
    // A task record without its definition in data is a fault, and so is a name that climbs with
    // "..".
    RemovalRecord noDefinition = r;
    noDefinition.data.clear();
    EXPECT_NE(RecordFault(noDefinition), "");
    RemovalRecord traversal = r;
    traversal.name = "\\..\\Updater";
    EXPECT_NE(RecordFault(traversal), "");
}
