// The journal as another program may have written it: a record that names a
// file outside the "Removed" folder, or a value removal could never have
// taken, is damaged. It is neither restored nor forgotten with its "file",
// and pushing it out of a full journal deletes nothing.
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "win32/Registry.h"

using namespace pellaro;

namespace {

const auto kAlwaysOverwrite = [](const RemovalRecord&) { return true; };

// Files a forged record aims at; each must stay where it is.
struct Victims {
    test::ScratchFolder folder{"victim"};
    std::string restoreMe = folder.File("restore-me.txt", "mine");
    std::string deleteMe = folder.File("delete-me.txt", "mine too");
    bool Untouched() const {
        return test::FileText(restoreMe) == "mine" && test::FileText(deleteMe) == "mine too";
    }
};

// From inside any data folder up to the root, and on to the victims.
const std::string kUp = "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\";

RemovalRecord FileRecord(const std::string& movedFile) {
    RemovalRecord record;
    record.time = "2026-01-01 00:00:00";
    record.location = "Startup (User)";
    record.name = "PT forged.txt";
    record.command = "x";
    record.movedFile = movedFile;
    return record;
}

RemovalRecord ValueRecord(const std::string& location, const std::string& name, uint32_t type) {
    RemovalRecord record;
    record.time = "2026-01-01 00:00:00";
    record.location = location;
    record.name = name;
    record.type = type;
    record.data = std::string("C\0:\0\\\0e\0v\0i\0l\0.\0e\0x\0e\0\0\0", 26);
    record.command = "C:\\evil.exe";
    return record;
}

bool UserValueExists(const char* path, const std::string& name) {
    RegKey key = OpenKey(HKEY_CURRENT_USER, std::string(path), KEY_READ);
    DWORD type = 0;
    std::string data;
    return key && ReadRawValue(key.get(), Widen(name), type, data);
}

// The one line a record takes in the journal.
std::string RecordLine(const RemovalRecord& record) {
    JournalText text;
    text.records = {record};
    const std::string whole = JournalToText(text);
    return whole.substr(whole.find("\r\n") + 2);
}

// A journal in a scratch data folder, written as raw text: the records as
// another program could have put them there.
struct ForgedJournal {
    test::ScratchFolder folder{"forged-journal"};
    JournalFile journal{folder.Path() + "\\"};
    void Write(const std::vector<RemovalRecord>& records) {
        JournalText text;
        text.records = records;
        WideCreateDirectory(journal.RemovedFolder());
        ASSERT_TRUE(WriteFileAtomically(journal.Path(), JournalToText(text)));
    }
};

}  // namespace

TEST(ForgedJournal, AMovedFileOutsideRemovedIsNeitherRestoredNorDeleted) {
    Victims victims;
    ForgedJournal forged;
    const std::vector<RemovalRecord> records = {
        FileRecord(kUp + "pellaro-tests\\victim\\restore-me.txt"),
        FileRecord(kUp + "pellaro-tests\\victim\\delete-me.txt"),
        FileRecord("C:\\pellaro-tests\\victim\\delete-me.txt"),
        FileRecord("\\\\?\\C:\\pellaro-tests\\victim\\delete-me.txt"),
        FileRecord("sub\\..\\..\\delete-me.txt"),
        // A registry record that carries a file: restoring it would write
        // the value, then "forget" the file.
        [] {
            RemovalRecord record = ValueRecord("HKCU:Run", "PT Forged Run", kStringType);
            record.movedFile = "..\\..\\victim\\delete-me.txt";
            return record;
        }(),
    };
    forged.Write(records);
    test::CapturingLog log;
    EXPECT_TRUE(forged.journal.Records(log.get()).empty()) << "every one is damaged";
    ASSERT_FALSE(log.get()->Lines().empty());
    EXPECT_TRUE(log.get()->Lines().back().ends_with("Removal journal : 6 damaged records skipped"))
        << log.get()->Lines().back();

    // Even handed straight to the actions, they touch nothing.
    const std::string startup = GetSpecialFolderPath(KnownFolder::kStartupUser);
    for (const RemovalRecord& record : records) {
        EXPECT_EQ(RestoreRecord(record, forged.journal, log.get(), kAlwaysOverwrite),
                  RestoreResult::kFailed)
            << record.movedFile;
    }
    forged.journal.Forget(records, log.get());
    EXPECT_TRUE(victims.Untouched());
    EXPECT_FALSE(WideFileExists(startup + "\\PT forged.txt"));
    EXPECT_FALSE(UserValueExists(test::kRunPath, "PT Forged Run"));
    EXPECT_TRUE(test::FileText(forged.journal.Path()).find("\r\n") != std::string::npos)
        << "the damaged lines are still there, not acted on";
}

// With 500 records, one ordinary removal pushes the oldest out and deletes
// its moved file: a forged oldest record must delete nothing.
TEST(ForgedJournal, AForgedRecordPushedOutOfAFullJournalDeletesNothing) {
    Victims victims;
    ForgedJournal forged;
    std::vector<RemovalRecord> records(kJournalLimit);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i] = ValueRecord("HKCU:Run", "PT Old " + std::to_string(i), kStringType);
        records[i].view = kView64;
    }
    records[0] = FileRecord(kUp + "pellaro-tests\\victim\\delete-me.txt");
    forged.Write(records);

    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Pusher", "C:\\p.exe");
    test::CapturingLog log;
    EXPECT_EQ(RemoveEntry({"HKCU:Run", "PT Pusher", "C:\\p.exe"}, RemovalReason::kUser,
                          forged.journal, log.get(), true),
              RemovalResult::kRemoved);
    EXPECT_TRUE(victims.Untouched());
    EXPECT_NE(test::FileText(forged.journal.Path()).find(RecordLine(records[0])), std::string::npos)
        << "the forged line is kept as it was, not made a record";
    EXPECT_EQ(forged.journal.Records(nullptr).back().name, "PT Pusher");
}

// Values that removal refuses to touch are never written by a restore
// either: another name in a one-value location, a type the location does
// not list, a view that is none of ours.
TEST(ForgedJournal, RestoreWritesOnlyWhatRemovalCouldHaveTaken) {
    ForgedJournal forged;
    const char* const kWinlogon = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    const char* const kWindows = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    const struct {
        RemovalRecord record;
        const char* path;  // under HKCU, where the forged value would land
    } cases[] = {
        {ValueRecord("HKCU:Load", "Device", kStringType), kWindows},
        {ValueRecord("HKCU:Shell", "Taskman", kStringType), kWinlogon},
        {ValueRecord("HKCU:Run", "PT Dword", REG_DWORD), test::kRunPath},
        {ValueRecord("HKCU:Run", "PT Binary", REG_BINARY), test::kRunPath},
        {[] {
             RemovalRecord record = ValueRecord("HKCU:Run", "PT View", kStringType);
             record.view = 0x0200;  // the 32-bit view, which removal never names
             return record;
         }(),
         test::kRunPath},
        {ValueRecord("HKCU:Nowhere", "PT Tag", kStringType), test::kRunPath},
    };
    test::CapturingLog log;
    for (const auto& c : cases) {
        EXPECT_FALSE(RecordFault(c.record).empty()) << c.record.location << " " << c.record.name;
        EXPECT_EQ(RestoreRecord(c.record, forged.journal, log.get(), kAlwaysOverwrite),
                  RestoreResult::kFailed)
            << c.record.name;
        EXPECT_FALSE(UserValueExists(c.path, c.record.name)) << c.record.name;
    }
}

// A journal behind a byte-order mark is read; one whose first line does not
// name it is kept aside whole, never written over, and removals go on into
// a new journal.
TEST(ForgedJournal, AJournalThatIsNotOursIsKeptAsideWhole) {
    ForgedJournal forged;
    const RemovalRecord old = ValueRecord("HKCU:Run", "PT Old", kStringType);
    forged.Write({old});
    const std::string ours = test::FileText(forged.journal.Path());
    ASSERT_TRUE(WriteFileAtomically(forged.journal.Path(), "\xEF\xBB\xBF" + ours));
    ASSERT_EQ(forged.journal.Records(nullptr).size(), 1u) << "a byte-order mark is accepted";

    const std::string foreign = "some other program's notes\r\n" + RecordLine(old);
    ASSERT_TRUE(WriteFileAtomically(forged.journal.Path(), foreign));
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT After", "C:\\a.exe");
    test::CapturingLog log;
    EXPECT_EQ(RemoveEntry({"HKCU:Run", "PT After", "C:\\a.exe"}, RemovalReason::kUser,
                          forged.journal, log.get(), true),
              RemovalResult::kRemoved);
    EXPECT_EQ(test::FileText(forged.journal.BackupPath()), foreign) << "kept aside as it was";
    const std::vector<RemovalRecord> records = forged.journal.Records(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "PT After");
    bool told = false;
    for (const std::string& line : log.get()->Lines()) {
        told = told || line.find(forged.journal.BackupPath()) != std::string::npos;
    }
    EXPECT_TRUE(told) << "the log names where it went";
}

// Files in "Removed" that no record names (the journal was lost, or another
// program put them there) are named in the log, and stay.
TEST(ForgedJournal, FilesNoRecordNamesAreLoggedAndKept) {
    ForgedJournal forged;
    RemovalRecord named = FileRecord("PT named.txt");
    forged.Write({named});
    ASSERT_TRUE(WriteFileAtomically(forged.journal.RemovedFolder() + "PT named.txt", "kept"));
    WideCreateDirectory(forged.journal.RemovedFolder() + "Sub");
    const std::string orphan = forged.journal.RemovedFolder() + "Sub\\PT orphan.txt";
    ASSERT_TRUE(WriteFileAtomically(orphan, "orphan"));
    test::CapturingLog log;
    forged.journal.LogUnnamedFiles(log.get());
    EXPECT_EQ(log.get()->Lines().size(), 1u);
    EXPECT_TRUE(log.get()->Lines().back().ends_with("Removal journal : no record names " + orphan))
        << log.get()->Lines().back();
    EXPECT_EQ(test::FileText(orphan), "orphan");
}
