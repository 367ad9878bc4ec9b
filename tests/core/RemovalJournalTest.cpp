/*
 * Tests the removal journal: records of removals, written to text, parsed back, and kept as a
 * bounded list without duplicates. Record builds a registry-value record with fixed time, reason
 * and location that each case then alters, and TextOf serializes records through JournalToText.
 * The tests cover byte-exact round trips and how damaged, foreign or older-format lines are
 * counted and kept. They also cover which contents RecordFault rejects, and how AddToJournal,
 * HoldsRecentRemoval and UniqueMovedName keep the list and the moved-file names consistent.
 */
#include <gtest/gtest.h>

#include "actions/RemovalJournal.h"

using namespace pellaro;

namespace {

// The default data is built with an explicit length of 4, because a plain literal would stop at
// its first NUL.
RemovalRecord Record(std::string name, std::string data = std::string("C\0:\0", 4),
                     uint32_t type = 1) {
    RemovalRecord record;
    // One time for every record, so records differ only in what a test changes.
    record.time = "2026-12-13 04:00:00";
    record.reason = RemovalReason::kBlackList;
    record.location = "HKLM64:RunOnce";
    record.view = kView64;
    record.name = std::move(name);
    record.type = type;
    record.data = std::move(data);
    record.command = "C:\\x.exe";
    return record;
}

// Takes the vector by value and moves it into the journal, so callers can pass a braced list.
std::string TextOf(std::vector<RemovalRecord> records) {
    JournalText journal;
    journal.records = std::move(records);
    return JournalToText(journal);
}

}  // namespace

TEST(RemovalJournal, RecordsComeBackByteForByte) {
    std::vector<RemovalRecord> records = {
        Record("Plain"),
        Record("Tab\tand\r\nbreaks", std::string("\x00\xFF\t\r\n", 5), 2),  // REG_EXPAND_SZ
        Record("Empty data", ""),
    };
    // Type 0, view 0 and a moved-file name are how a file record is built here, and IsFile() below
    // expects the record to come back as a file.
    RemovalRecord file = Record("Sub\\tool.lnk", "", 0);
    file.location = "Startup (User)";
    file.view = 0;
    file.reason = RemovalReason::kUser;
    file.movedFile = "Sub\\tool (2).lnk";
    records.push_back(file);
    records[1].reason = RemovalReason::kWarning;

    // The second record has tabs, CR/LF, NUL and 0xFF bytes in its name and data. They come back
    // intact because fields are stored as hex, which keeps one record per line.
    const JournalText parsed = ParseJournalText(TextOf(records));
    EXPECT_TRUE(parsed.damaged.empty());
    ASSERT_EQ(parsed.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(parsed.records[i], records[i]) << records[i].name;
    }
    EXPECT_TRUE(parsed.records[3].IsFile());
    // Empty text is a journal with no records, not damage.
    EXPECT_EQ(ParseJournalText("").records.size(), 0u);
}

TEST(RemovalJournal, DamagedLinesAreSkippedAndCounted) {
    const std::string good = TextOf({Record("Good")});
    // The record line without the header, so it can be appended after other text.
    const std::string goodLine = good.substr(good.find('\n') + 1);
    // In the first case, the garbage line, the all-tab line and the final line with NUL and 0xFE
    // bytes are three damaged lines, while both good lines parse. Replacing the header makes both
    // lines damaged. A missing final line break still yields the record. A nine-field line is read
    // as a record, but one extra field is damage.
    const struct {
        const char* what;
        std::string text;
        size_t records;
        size_t damaged;
    } cases[] = {
        {"garbage between records",
         good + "not a record\r\n\t\t\t\r\n" + goodLine + std::string("\x00\xFE\r\n", 4), 2, 3},
        {"a field of odd hex", good + "t\t75736572\t41\t0\t4E\t1\tABC\t\t\r\n", 1, 1},
        {"an unknown reason", good + "t\t6E6F6E65\t41\t0\t4E\t1\t\t\t\r\n", 1, 1},
        {"a number out of range", good + "t\t75736572\t41\t99999999999\t4E\t1\t\t\t\r\n", 1, 1},
        {"one field too many", good + goodLine.substr(0, goodLine.size() - 2) + "\t\r\n", 1, 1},
        {"not our file", "[Settings]\r\n" + goodLine, 0, 2},
        {"no final line break", good.substr(0, good.size() - 2), 1, 0},
        // Written before records named their kind: nine fields.
        {"a record of an earlier version", good + goodLine.substr(0, goodLine.rfind('\t')) + "\r\n",
         2, 0},
    };
    for (const auto& c : cases) {
        const JournalText parsed = ParseJournalText(c.text);
        EXPECT_EQ(parsed.records.size(), c.records) << c.what;
        EXPECT_EQ(parsed.damaged.size(), c.damaged) << c.what;
        // Only a recognized journal is written back, and its damaged lines must come back in the
        // same order and bytes.
        if (parsed.named) {
            EXPECT_EQ(ParseJournalText(JournalToText(parsed)).damaged, parsed.damaged)
                << c.what << ": damaged lines are written back as they were";
        }
    }
}

// A journal is input: any program that can write the data folder can edit
// it. A record that removal could not have made is damaged, and nothing it
// names is ever touched.
TEST(RemovalJournal, ForgedRecordsAreDamaged) {
    // A Startup-folder file record in the default view; moved fills movedFile.
    const auto file = [](std::string name, std::string moved) {
        RemovalRecord r = Record(std::move(name), "", 0);
        r.location = "Startup (User)";
        r.view = kDefaultView;
        r.movedFile = std::move(moved);
        return r;
    };
    // The defaults make a string value in the 64-bit view that RecordFault accepts.
    const auto value = [](const char* location, std::string name, uint32_t type = kStringType,
                          uint32_t view = kView64) {
        RemovalRecord r = Record(std::move(name), std::string("C\0:\0", 4), type);
        r.location = location;
        r.view = view;
        return r;
    };
    // Accepted: an embedded NUL in a value name, the empty default-value name, and any case of a
    // one-value location's value name. Damaged: a moved file that is absolute, rooted or climbs
    // with "..", a file without one, and a value with one. Also damaged: a file with a registry
    // type, an unknown or wrongly cased tag, a value name its location does not list, a type or
    // view the location does not allow, and a kind other than its location's.
    const struct {
        const char* what;
        RemovalRecord record;
        bool damaged;
    } cases[] = {
        {"a Startup file", file("Sub\\tool.lnk", "Sub\\tool (2).lnk"), false},
        {"the Run key's default value", value("HKCU:Run", ""), false},
        {"a value of the 32-bit Windows' one view", value("HKLM:Run", "x", 2, kDefaultView), false},
        {"a one-value row's value, any case", value("HKLM:Shell", "shell"), false},
        {"a NUL inside a value's name", value("HKCU:Run", std::string("a\0b", 3)), false},
        {"traversal in the moved file", file("x.txt", "..\\..\\..\\..\\victim\\x.txt"), true},
        {"an absolute moved file", file("x.txt", "C:\\victim\\x.txt"), true},
        {"a rooted moved file", file("x.txt", "\\victim\\x.txt"), true},
        {"a file without a moved file", file("x.txt", ""), true},
        {"traversal in the name", file("..\\x.txt", "x.txt"), true},
        {"a NUL and a dot after \"..\"", file(std::string("..\0.", 4), "x.txt"), true},
        {"a value that names a moved file",
         [&] {
             RemovalRecord r = value("HKCU:Run", "x");
             r.movedFile = "..\\..\\victim.txt";
             return r;
         }(),
         true},
        {"a file with a registry type",
         [&] {
             RemovalRecord r = file("x.txt", "x.txt");
             r.type = kStringType;
             return r;
         }(),
         true},
        {"an unknown tag", value("HKLM:Taskman", "x"), true},
        {"a tag in other case", value("hkcu:run", "x"), true},
        {"another value of the Winlogon key", value("HKLM:Shell", "Taskman"), true},
        {"another value of the Windows key", value("HKCU:Load", "Device"), true},
        {"a type no location lists", value("HKCU:Run", "x", 4 /* REG_DWORD */), true},
        {"the 32-bit view", value("HKCU:Run", "x", kStringType, 0x0200), true},
        {"the kind of its location",
         [&] {
             RemovalRecord r = value("HKCU:Run", "x");
             r.kind = "key values";
             return r;
         }(),
         false},
        {"a kind its location is not",
         [&] {
             RemovalRecord r = value("HKCU:Run", "x");
             r.kind = "folder file";
             return r;
         }(),
         true},
    };
    for (const auto& c : cases) {
        // An empty result from RecordFault means the record is accepted. The parser must reach the
        // same verdict, so a forged record written as text lands in damaged, never in records.
        EXPECT_EQ(!RecordFault(c.record).empty(), c.damaged) << c.what;
        const JournalText parsed = ParseJournalText(TextOf({c.record}));
        EXPECT_EQ(parsed.records.size(), c.damaged ? 0u : 1u) << c.what;
        EXPECT_EQ(parsed.damaged.size(), c.damaged ? 1u : 0u) << c.what;
    }
}

TEST(RemovalJournal, ForeignBytesBeforeTheHeader) {
    const std::string text = TextOf({Record("Good")});
    // The mark is skipped before the header is checked.
    const JournalText marked = ParseJournalText("\xEF\xBB\xBF" + text);
    EXPECT_TRUE(marked.named) << "a UTF-8 byte-order mark is accepted";
    EXPECT_EQ(marked.records.size(), 1u);
    // Any other leading bytes, or a different section header, mean the text is not a journal, and
    // no record is read from it.
    for (const std::string& foreign : {"x" + text, "\xFF\xFE" + text, "[Journal]\r\n" + text}) {
        const JournalText parsed = ParseJournalText(foreign);
        EXPECT_FALSE(parsed.named) << foreign.substr(0, 4);
        EXPECT_TRUE(parsed.records.empty());
    }
    EXPECT_TRUE(ParseJournalText("").named) << "no file is an empty journal";
}

// A program that fights its removal finds its removal already recorded:
// nothing to write, as long as the record is among the newer half.
TEST(RemovalJournal, ARecentSameRemovalNeedsNoWrite) {
    std::vector<RemovalRecord> records;
    AddToJournal(records, Record("Fighter"));
    RemovalRecord again = Record("Fighter");
    again.time = "2026-12-13 04:00:09";
    // A record that differs only in time still counts as held.
    EXPECT_TRUE(HoldsRecentRemoval(records, again));
    again.data += 'x';
    EXPECT_FALSE(HoldsRecentRemoval(records, again)) << "other data is another removal";
    // After 250 more additions, the Fighter record is the oldest of 251, outside the newer half,
    // so a fresh write is needed.
    for (int i = 0; i < 250; ++i) AddToJournal(records, Record(std::to_string(i)));
    EXPECT_FALSE(HoldsRecentRemoval(records, Record("Fighter")))
        << "an old record is renewed, so the next removals do not push it out";
}

TEST(RemovalJournal, KeepsTheNewest500) {
    std::vector<RemovalRecord> records;
    // Up to 500 records, nothing is dropped.
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(AddToJournal(records, Record(std::to_string(i))).empty());
    const std::vector<RemovalRecord> dropped = AddToJournal(records, Record("500"));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].name, "0") << "the oldest goes";
    ASSERT_EQ(records.size(), 500u);
    EXPECT_EQ(records.front().name, "1");
    EXPECT_EQ(records.back().name, "500");
}

// A value written back and removed again and again is one record, the
// newest; a removal that differs in anything it would restore is its own.
TEST(RemovalJournal, TheSameRemovalAgainReplacesItsRecord) {
    std::vector<RemovalRecord> records;
    AddToJournal(records, Record("Watchdog"));
    AddToJournal(records, Record("Other"));
    RemovalRecord again = Record("Watchdog");
    again.time = "2026-12-13 04:00:01";
    again.reason = RemovalReason::kWarning;
    // The old record is removed and the new one appended, so "Other" moves to index 0 and the list
    // stays in time order.
    EXPECT_TRUE(AddToJournal(records, again).empty()) << "replaced, not dropped";
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Other");
    EXPECT_EQ(records[1], again) << "the newest time and reason";

    // Each change is to a field that restoring would use, so any one of them keeps both records.
    // Unlike moved-file names, the record's name compares with case.
    const struct {
        const char* change;
        void (*apply)(RemovalRecord&);
    } differences[] = {
        {"data", [](RemovalRecord& r) { r.data += 'x'; }},
        {"type", [](RemovalRecord& r) { r.type = 2; }},
        {"view", [](RemovalRecord& r) { r.view = kDefaultView; }},
        {"location", [](RemovalRecord& r) { r.location = "HKLM:RunOnce"; }},
        {"name's case", [](RemovalRecord& r) { r.name = "WATCHDOG"; }},
        {"command", [](RemovalRecord& r) { r.command = "C:\\y.exe"; }},
        {"moved file", [](RemovalRecord& r) { r.movedFile = "Watchdog (2)"; }},
    };
    for (const auto& difference : differences) {
        // Starting from one record, a size of two means the other was appended rather than merged.
        std::vector<RemovalRecord> two = {again};
        RemovalRecord other = again;
        difference.apply(other);
        AddToJournal(two, other);
        EXPECT_EQ(two.size(), 2u) << difference.change;
    }
}

TEST(RemovalJournal, MovedFilesGetUniqueNames) {
    const std::vector<std::string> taken = {"tool.lnk", "Sub\\tool.lnk", "tool (2).lnk", "notes"};
    // A free name is returned as it is. Otherwise " (n)" goes before the extension of the last
    // path part, with the first free n from 2 up. Names compare without case, and a dot in a
    // folder name is not an extension.
    EXPECT_EQ(UniqueMovedName("other.lnk", taken), "other.lnk");
    EXPECT_EQ(UniqueMovedName("TOOL.LNK", taken), "TOOL (3).LNK") << "case does not count";
    EXPECT_EQ(UniqueMovedName("Sub\\tool.lnk", taken), "Sub\\tool (2).lnk");
    EXPECT_EQ(UniqueMovedName("notes", taken), "notes (2)");
    EXPECT_EQ(UniqueMovedName("a.b\\notes", {"a.b\\notes"}), "a.b\\notes (2)");
}
