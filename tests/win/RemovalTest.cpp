/*
 * Drives RemoveEntry and RestoreRecord against the real Run and RunOnce keys and the user's
 * Startup folder, with a JournalFile kept in a scratch folder. Each test puts a value or file in
 * place and removes it by tag, name and listed command. It then checks what is left, the
 * CapturingLog lines and the journal's records. Restores take a callback that says whether to
 * overwrite whatever now stands in the way. The keys and folder are real and shared, so every test
 * takes back what it made.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RegistryFixture.h"
#include "TestSupport.h"
#include "actions/FileUtils_win.h"
#include "actions/Removal_win.h"
#include "app/U_ZaltUtils.h"
#include "monitor/StartupReader_win.h"
#include "win32/Registry.h"

using namespace pellaro;
using test::TemporaryValue;

namespace {

// Fails when the key cannot be opened: RegKey's truth test short-circuits before the read.
bool ReadValue(HKEY root, const char* path, REGSAM view, const std::string& name, DWORD& type,
               std::string& data) {
    RegKey key = OpenKey(root, std::string(path), KEY_READ | view);
    return key && ReadRawValue(key.get(), Widen(name), type, data);
}

// Any type counts, and the data is read only to be thrown away.
bool ValueExists(HKEY root, const char* path, REGSAM view, const std::string& name) {
    DWORD type = 0;
    std::string data;
    return ReadValue(root, path, view, name, type, data);
}

// Writes the bytes exactly as given, with no terminator added and the result ignored. This lets
// tests store empty data, odd bytes or REG_BINARY, which TemporaryValue cannot.
void SetRawValue(HKEY root, const char* path, REGSAM view, const std::string& name, DWORD type,
                 const std::string& data) {
    RegKey key = CreateKey(root, std::string(path), KEY_SET_VALUE | view);
    RegSetValueExW(key.get(), Widen(name).c_str(), 0, type,
                   reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
}

// A journal in a scratch data folder.
struct ScratchJournal {
    test::ScratchFolder folder{"journal"};
    // The folder is declared first, so it exists before the journal takes its path and is
    // destroyed after it.
    JournalFile journal{folder.Path() + "\\"};
};

// An overwrite callback that always says yes.
const auto kAlwaysOverwrite = [](const RemovalRecord&) { return true; };

}  // namespace

TEST(RemoveEntry, EachRegistryTagInItsViewAndBackByteForByte) {
    const REGSAM v64 = KEY_WOW64_64KEY;
    const REGSAM v32 = KEY_WOW64_32KEY;
    // UTF-16 "%SYS%\x.exe" with its terminator: 11 characters plus NUL make 12 units, 24 bytes.
    const std::string expandData("%\0S\0Y\0S\0%\0\\\0x\0.\0e\0x\0e\0\0\0", 24);
    // Each tag is paired with the root, path and view the test expects RemoveEntry to reach, plus
    // a type and raw data to write there.
    const struct {
        const char* tag;
        HKEY root;
        const char* path;
        REGSAM view;
        DWORD type;
        std::string data;
    } cases[] = {
        {"HKCU:Run", HKEY_CURRENT_USER, test::kRunPath, 0, REG_SZ, std::string("C\0:\0\0\0", 6)},
        {"HKCU:RunOnce", HKEY_CURRENT_USER, test::kRunOncePath, 0, REG_SZ, ""},  // empty data
        {"HKLM:Run", HKEY_LOCAL_MACHINE, test::kRunPath, v64, REG_EXPAND_SZ, expandData},
        {"HKLM:RunOnce", HKEY_LOCAL_MACHINE, test::kRunOncePath, v64, REG_SZ, "odd\xFF"},
        {"HKLM64:Run", HKEY_LOCAL_MACHINE, test::kRunPath, v32, REG_SZ, std::string("x\0\0\0", 4)},
        {"HKLM64:RunOnce", HKEY_LOCAL_MACHINE, test::kRunOncePath, v32, REG_SZ,
         std::string("y\0\0\0", 4)},
    };
    ScratchJournal scratch;
    for (const auto& c : cases) {
        // The same name in the other view must survive.
        const REGSAM otherView = c.view == v32 ? v64 : v32;
        TemporaryValue other(c.root, c.path, otherView, "PT Remove/Me", "C:\\other.exe");
        // Written after `other`, so when both views reach one value this raw write is the one that
        // stays.
        SetRawValue(c.root, c.path, c.view, "PT Remove/Me", c.type, c.data);
        // What the registry holds (it may add a terminator to string data).
        DWORD typeBefore = 0;
        std::string before;
        ASSERT_TRUE(ReadValue(c.root, c.path, c.view, "PT Remove/Me", typeBefore, before));
        // The command as the scan lists it.
        std::string command;
        // The true argument accepts REG_EXPAND_SZ unexpanded. The result is ignored, so `command`
        // stays empty when the data cannot be read as text.
        ReadStringValue(OpenKey(c.root, std::string(c.path), KEY_READ | c.view).get(),
                        L"PT Remove/Me", command, true);
        test::CapturingLog log;
        EXPECT_EQ(RemoveEntry({c.tag, "PT Remove/Me", command}, RemovalReason::kWarning,
                              scratch.journal, log.get(), true),
                  RemovalResult::kRemoved);
        EXPECT_FALSE(ValueExists(c.root, c.path, c.view, "PT Remove/Me")) << c.tag;
        if (c.root == HKEY_LOCAL_MACHINE) {
            EXPECT_TRUE(ValueExists(c.root, c.path, otherView, "PT Remove/Me")) << c.tag;
        }
        // Exactly one line for the removal. Its tail is the entry as EntryToLine formats it, with
        // the action put in front of the tag.
        ASSERT_EQ(log.get()->Lines().size(), 1u) << c.tag;
        EXPECT_TRUE(log.get()->Lines()[0].ends_with(
            EntryToLine({std::string("Removing : ") + c.tag, "PT Remove/Me", command})));

        // The journal starts empty in every iteration, because the restore below forgets the
        // record.
        const std::vector<RemovalRecord> records = scratch.journal.Records(nullptr);
        ASSERT_EQ(records.size(), 1u) << c.tag;
        EXPECT_EQ(records[0].reason, RemovalReason::kWarning);
        EXPECT_EQ(RestoreRecord(records[0], scratch.journal, log.get(), kAlwaysOverwrite),
                  RestoreResult::kRestored);
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(ReadValue(c.root, c.path, c.view, "PT Remove/Me", type, data)) << c.tag;
        EXPECT_EQ(type, c.type) << c.tag;
        // Holds for every case, including REG_EXPAND_SZ, empty data and bytes that are not whole
        // text.
        EXPECT_EQ(data, before) << c.tag << ": byte for byte";
        EXPECT_TRUE(scratch.journal.Records(nullptr).empty()) << "the record is forgotten";
        EXPECT_TRUE(log.get()->Lines()[0].ends_with(
            EntryToLine({std::string("Restoring : ") + c.tag, "PT Remove/Me", command})));
        SetRawValue(c.root, c.path, c.view, "PT Remove/Me", REG_SZ, "");
        // Its destructor at the end of the iteration deletes the restored value, and `other` is
        // destroyed after it, so the next case starts clean.
        TemporaryValue cleanup(c.root, c.path, c.view, "PT Remove/Me", "");
    }
}

TEST(RemoveEntry, FailuresAreLoggedAndNothingElseHappens) {
    ScratchJournal scratch;
    test::CapturingLog log;
    // No value was ever written, so RemoveEntry reports kGone rather than kRemoved.
    EXPECT_EQ(RemoveEntry({"HKCU:Run", "PT Gone", "C:\\gone.exe"}, RemovalReason::kUser,
                          scratch.journal, log.get(), true),
              RemovalResult::kGone)
        << "already gone: not called removed";
    EXPECT_TRUE(log.get()->Lines()[0].ends_with(
        "\tKey/value not found SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run\\/PT Gone"));

    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Case", "C:\\c.exe");
    test::CapturingLog caseLog;
    // "HKCU:run" differs from "HKCU:Run" only in case. The value named by the entry is left in
    // place, and one line is logged.
    EXPECT_EQ(RemoveEntry({"HKCU:run", "PT Case", "C:\\c.exe"}, RemovalReason::kUser,
                          scratch.journal, caseLog.get(), true),
              RemovalResult::kKept);
    EXPECT_EQ(caseLog.get()->Lines().size(), 1u) << "a tag in other case matches nothing";
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Case"));
    // Covers both calls, so neither kGone nor kKept writes a record.
    EXPECT_TRUE(scratch.journal.Records(nullptr).empty()) << "nothing removed, nothing recorded";
}

// What was listed is what goes: a value written again with other data, or
// as another type, after it was listed stays for the next scan to judge.
TEST(RemoveEntry, AValueChangedSinceItWasListedStays) {
    ScratchJournal scratch;
    const struct {
        const char* change;
        DWORD type;
        std::string data;
    } changes[] = {
        {"other data", REG_SZ, std::string("C\0:\0\\\0n\0\0\0", 10)},
        {"another type", REG_BINARY, std::string("C\0:\0\\\0o\0\0\0", 10)},
    };
    for (const auto& c : changes) {
        // Made before the raw write so its own write cannot replace the changed value. Its
        // destructor deletes the value when the iteration ends.
        TemporaryValue cleanup(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Changed", "");
        SetRawValue(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Changed", c.type, c.data);
        test::CapturingLog log;
        EXPECT_EQ(RemoveEntry({"HKCU:Run", "PT Changed", "C:\\o"}, RemovalReason::kBlackList,
                              scratch.journal, log.get(), true),
                  RemovalResult::kKept)
            << c.change;
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(ReadValue(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Changed", type, data));
        EXPECT_EQ(type, c.type) << c.change;
        EXPECT_EQ(data, c.data) << c.change;
        EXPECT_TRUE(scratch.journal.Records(nullptr).empty()) << c.change;
        EXPECT_TRUE(log.get()->Lines()[0].ends_with(
            "\tChanged since it was listed, not removed : HKCU:Run\tPT Changed\tC:\\o"))
            << c.change;
    }
}

// A journal that cannot be written stops the removal.
TEST(RemoveEntry, NothingIsRemovedWithoutItsRecord) {
    test::ScratchFolder folder("journal-blocked");
    // With a folder standing under the journal file's name, the journal cannot be saved, so
    // RemoveEntry stops before touching the value.
    folder.Folder(kJournalFileName);  // a folder where the file would go
    const JournalFile journal(folder.Path() + "\\");
    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Kept", "C:\\kept.exe");
    test::CapturingLog log;
    EXPECT_EQ(RemoveEntry({"HKCU:Run", "PT Kept", "C:\\kept.exe"}, RemovalReason::kBlackList,
                          journal, log.get(), true),
              RemovalResult::kNotJournaled);
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Kept"));
    EXPECT_TRUE(log.get()->Lines()[0].ends_with(
        "\tUnable to record the removal, nothing removed : HKCU:Run\tPT Kept\tC:\\kept.exe"));
}

TEST(RemoveEntry, StartupFilesMoveAsideAndComeBack) {
    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    // A subfolder, so names with a relative folder part are tested too.
    CreateDirectoryW(Widen(folder + "\\PT Sub").c_str(), nullptr);
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT top.bat", "top"));
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT Sub\\PT inner.lnk", "first"));
    test::ScratchFolder outside("removal-outside");
    // A file outside the Startup folder that the escaping names below point at.
    const std::string victim = outside.File("victim.exe", "MZ");
    ScratchJournal scratch;

    test::CapturingLog log;
    // All removals share one journal and one log, so the record count below covers every call.
    const auto remove = [&](const std::string& name) {
        return RemoveEntry({"Startup (User)", name, "x"}, RemovalReason::kUser, scratch.journal,
                           log.get(), true);
    };
    EXPECT_EQ(remove("PT top.bat"), RemovalResult::kRemoved);
    EXPECT_EQ(remove("PT Sub\\PT inner.lnk"), RemovalResult::kRemoved);
    // The same name again: a second file in the "Removed" folder.
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT Sub\\PT inner.lnk", "second"));
    // The first copy already sits in "Removed", so this one is stored as "PT inner (2).lnk".
    EXPECT_EQ(remove("PT Sub\\PT inner.lnk"), RemovalResult::kRemoved);
    // The same bytes once more (a read-only copy): no third file, no
    // fourth record.
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT Sub\\PT inner.lnk", "second"));
    SetFileAttributesW(Widen(folder + "\\PT Sub\\PT inner.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    // Its bytes equal the stored second copy, so the call reports kRemoved but adds no file and no
    // record. The journal ends with 3 records: top, inner first, inner second.
    EXPECT_EQ(remove("PT Sub\\PT inner.lnk"), RemovalResult::kRemoved);
    EXPECT_EQ(remove("PT already gone.bat"), RemovalResult::kGone);
    // The "..\" parts climb out of the Startup folder, so the entry is kept.
    EXPECT_EQ(remove("..\\..\\..\\..\\..\\..\\..\\pellaro-tests\\removal-outside\\victim.exe"),
              RemovalResult::kKept);
    // An absolute path under the Common tag is kept as well.
    EXPECT_EQ(RemoveEntry({"Startup (Common)", victim, "x"}, RemovalReason::kUser, scratch.journal,
                          log.get(), true),
              RemovalResult::kKept);

    EXPECT_FALSE(WideFileExists(folder + "\\PT top.bat"));
    EXPECT_FALSE(WideFileExists(folder + "\\PT Sub\\PT inner.lnk"));
    EXPECT_TRUE(WideFileExists(victim)) << "nothing outside the Startup folder is touched";
    // Names are appended directly, so the folder path ends with its separator.
    const std::string removed = scratch.journal.RemovedFolder();
    EXPECT_EQ(test::FileText(removed + "PT top.bat"), "top");
    EXPECT_EQ(test::FileText(removed + "PT Sub\\PT inner.lnk"), "first");
    EXPECT_EQ(test::FileText(removed + "PT Sub\\PT inner (2).lnk"), "second");
    EXPECT_FALSE(WideFileExists(removed + "PT Sub\\PT inner (3).lnk"));

    const std::vector<RemovalRecord> records = scratch.journal.Records(nullptr);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, "folder file") << "each record says its kind";
    // records[1] is the first inner copy. Its place is empty, so it returns without being asked.
    EXPECT_EQ(RestoreRecord(records[1], scratch.journal, log.get(), kAlwaysOverwrite),
              RestoreResult::kRestored);
    EXPECT_EQ(test::FileText(folder + "\\PT Sub\\PT inner.lnk"), "first") << "back in place";
    // Its place is taken now: the question comes first.
    int asked = 0;
    // records[2] would land where "first" now lies. The callback is asked once and says no, so
    // nothing moves and the record stays.
    EXPECT_EQ(RestoreRecord(records[2], scratch.journal, log.get(),
                            [&](const RemovalRecord&) { return ++asked, false; }),
              RestoreResult::kDeclined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::FileText(folder + "\\PT Sub\\PT inner.lnk"), "first");
    // Forgetting a record takes its moved file with it.
    EXPECT_TRUE(scratch.journal.Forget({records[0]}, log.get()));
    EXPECT_FALSE(WideFileExists(removed + "PT top.bat"));
    EXPECT_EQ(scratch.journal.Records(nullptr).size(), 1u);

    // The real Startup folder is cleaned by hand: PT top.bat stays removed, and the subfolder is
    // emptied and deleted.
    DeleteFolderFiles(folder + "\\PT Sub", "*");
    RemoveDirectoryW(Widen(folder + "\\PT Sub").c_str());
}

TEST(RemoveEntry, RestoringOverADifferentValueAsksFirst) {
    ScratchJournal scratch;
    test::CapturingLog log;
    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Over", "C:\\first.exe");
    ASSERT_EQ(RemoveEntry({"HKCU:Run", "PT Over", "C:\\first.exe"}, RemovalReason::kUser,
                          scratch.journal, log.get(), true),
              RemovalResult::kRemoved);
    // at() throws on an empty list, but the ASSERT above has shown a record exists.
    const RemovalRecord record = scratch.journal.Records(nullptr).at(0);
    // Overwrites first.exe under the same name, so the restore finds something in the way.
    TemporaryValue now(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Over", "C:\\second.exe");
    // The decline comes first: a refused restore keeps the record, and the accepted one then uses
    // it.
    for (const bool yes : {false, true}) {
        int asked = 0;
        const RestoreResult result = RestoreRecord(
            record, scratch.journal, log.get(), [&](const RemovalRecord&) { return ++asked, yes; });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(result, yes ? RestoreResult::kRestored : RestoreResult::kDeclined);
        DWORD type = 0;
        std::string data;
        ReadValue(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Over", type, data);
        // Read up to the first NUL, which TemporaryValue always stores after the text.
        EXPECT_EQ(Narrow(std::wstring(reinterpret_cast<const wchar_t*>(data.data()))),
                  yes ? "C:\\first.exe" : "C:\\second.exe");
    }
    const auto& lines = log.get()->Lines();
    // Across both attempts only the accepted one logs a restore.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("\tRestoring : ") != std::string::npos;
                            }),
              1)
        << "a declined restore is no restore";
}

namespace {

// A full journal: 500 records, the oldest a moved file, "PT oldest.bat".
void FillJournal(const JournalFile& journal) {
    // A journal filled to its limit, so one more record pushes the oldest out.
    std::vector<RemovalRecord> records(kJournalLimit);
    for (size_t i = 0; i < records.size(); ++i) {
        // Every record gets the same time, so only position marks the oldest.
        records[i].time = "2026-01-01 00:00:00";
        records[i].location = "HKCU:Run";
        records[i].name = "PT Old " + std::to_string(i);
        records[i].type = kStringType;
        records[i].view = kView64;
    }
    // Record 0 is a moved file with no registry type and the default view, unlike the other
    // records.
    records[0].location = "Startup (User)";
    records[0].movedFile = "PT oldest.bat";
    records[0].type = 0;
    records[0].view = kDefaultView;
    WideCreateDirectory(journal.RemovedFolder());
    // A failed ASSERT here returns only from FillJournal. The calling test goes on.
    ASSERT_TRUE(WriteFileAtomically(journal.RemovedFolder() + "PT oldest.bat", "old"));
    JournalText text;
    text.records = std::move(records);
    ASSERT_TRUE(journal.Save(text));
}

}  // namespace

TEST(RemoveEntry, TheJournalKeepsTheNewest500AndTheirFiles) {
    ScratchJournal scratch;
    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    test::CapturingLog log;
    FillJournal(scratch.journal);

    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT newest.bat", "new"));
    EXPECT_EQ(RemoveEntry({"Startup (User)", "PT newest.bat", "x"}, RemovalReason::kUser,
                          scratch.journal, log.get(), true),
              RemovalResult::kRemoved);
    const std::vector<RemovalRecord> kept = scratch.journal.Records(nullptr);
    // Limit plus one makes one too many, so "PT Old 0" is dropped and "PT Old 1" becomes the
    // oldest.
    ASSERT_EQ(kept.size(), kJournalLimit);
    EXPECT_EQ(kept.front().name, "PT Old 1");
    EXPECT_EQ(kept.back().name, "PT newest.bat");
    EXPECT_FALSE(WideFileExists(scratch.journal.RemovedFolder() + "PT oldest.bat"))
        << "the oldest record's file goes with it";
    EXPECT_TRUE(WideFileExists(scratch.journal.RemovedFolder() + "PT newest.bat"));
}

TEST(RemoveEntry, AJournalWithGarbageLosesOnlyTheGarbage) {
    ScratchJournal scratch;
    TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Garbage", "C:\\g.exe");
    test::CapturingLog log;
    ASSERT_EQ(RemoveEntry({"HKCU:Run", "PT Garbage", "C:\\g.exe"}, RemovalReason::kUser,
                          scratch.journal, log.get(), true),
              RemovalResult::kRemoved);
    std::string text = test::FileText(scratch.journal.Path());
    // The length 19 is given explicitly because the literal starts with a NUL, and a C-string
    // constructor would stop there and append nothing. Its two lines become the two damaged
    // records.
    text += std::string("\x00\x01garbage\t\t\r\nmore\r\n", 19);
    ASSERT_TRUE(WriteFileAtomically(scratch.journal.Path(), text));
    test::CapturingLog loadLog;
    // Loading with a log reports the skipped lines once, while the good record survives.
    const std::vector<RemovalRecord> records = scratch.journal.Records(loadLog.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "PT Garbage");
    ASSERT_EQ(loadLog.get()->Lines().size(), 1u);
    EXPECT_TRUE(
        loadLog.get()->Lines()[0].ends_with("\tRemoval journal : 2 damaged records skipped"));
}

// A program that writes its value back after every removal leaves one
// record, the newest; other data is another record.
TEST(RemoveEntry, TheSameValueRemovedAgainAndAgainIsOneRecord) {
    ScratchJournal scratch;
    test::CapturingLog log;
    const auto writeAndRemove = [&](const std::string& data) {
        // The value is gone after each removal, so this destructor's delete finds nothing.
        TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Watchdog", data);
        return RemoveEntry({"HKCU:Run", "PT Watchdog", data}, RemovalReason::kBlackList,
                           scratch.journal, log.get(), true);
    };
    // Same name and same data three times: each call reports kRemoved, but the journal keeps one
    // record.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writeAndRemove("C:\\dog.exe"), RemovalResult::kRemoved);
    EXPECT_EQ(scratch.journal.Records(nullptr).size(), 1u);
    ASSERT_EQ(writeAndRemove("C:\\dog2.exe"), RemovalResult::kRemoved);
    const std::vector<RemovalRecord> records = scratch.journal.Records(nullptr);
    // Other data makes a second record, and records are listed oldest first.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].command, "C:\\dog.exe");
    EXPECT_EQ(records[1].command, "C:\\dog2.exe");
}

// A file that cannot be moved aside stays, and the full journal stays as
// it was: the oldest record and its file, which the new record would have
// pushed out, are still there.
TEST(RemoveEntry, AFailedMoveLeavesTheJournalAsItWas) {
    ScratchJournal scratch;
    // A full journal, so a successful removal here would drop the oldest record and its file.
    FillJournal(scratch.journal);
    const std::string before = test::FileText(scratch.journal.Path());
    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    CreateDirectoryW(Widen(folder + "\\PT Stuck").c_str(), nullptr);
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT Stuck\\PT stuck.bat", "stuck"));
    // A file where its folder inside "Removed" would have to be made.
    ASSERT_TRUE(WriteFileAtomically(scratch.journal.RemovedFolder() + "PT Stuck", "in the way"));

    test::CapturingLog log;
    EXPECT_EQ(RemoveEntry({"Startup (User)", "PT Stuck\\PT stuck.bat", "x"}, RemovalReason::kUser,
                          scratch.journal, log.get(), true),
              RemovalResult::kKept);
    EXPECT_EQ(test::FileText(folder + "\\PT Stuck\\PT stuck.bat"), "stuck");
    // The journal file must be byte-identical, so no record was added and none was pushed out.
    EXPECT_TRUE(test::FileText(scratch.journal.Path()) == before) << "the journal as it was";
    EXPECT_EQ(test::FileText(scratch.journal.RemovedFolder() + "PT oldest.bat"), "old");
    DeleteFolderFiles(folder + "\\PT Stuck", "*");
    RemoveDirectoryW(Widen(folder + "\\PT Stuck").c_str());
}

// Names Windows would take for a device or trim ("nul.bat", "con.txt",
// "tool.lnk."): listed by the folder, so removed and restored as the very
// files they are.
TEST(RemoveEntry, FilesNamedLikeDevicesAreRemovedAndComeBack) {
    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    ScratchJournal scratch;
    test::CapturingLog log;
    for (const std::string name : {"nul.bat", "con.txt", "PT trailing.lnk."}) {
        // Creating, checking and deleting all go through LongPathForm's result, so the test works
        // on the file under its exact name.
        const std::wstring exact = LongPathForm(folder + "\\" + name);
        HANDLE file = CreateFileW(exact.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        DWORD written = 0;
        WriteFile(file, "mine", 4, &written, nullptr);
        CloseHandle(file);
        std::vector<std::string> lines;
        // The scan must list the file under its own name, which is what RemoveEntry is then given.
        ReadStartupFolder("Startup (User)", folder, nullptr, lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "Startup (User)\t" + name + "\t" + folder + "\\" + name),
                  lines.end())
            << name << " is listed";

        EXPECT_EQ(RemoveEntry({"Startup (User)", name, "x"}, RemovalReason::kUser, scratch.journal,
                              log.get(), true),
                  RemovalResult::kRemoved)
            << name;
        EXPECT_EQ(GetFileAttributesW(exact.c_str()), INVALID_FILE_ATTRIBUTES) << name << " gone";
        const std::vector<RemovalRecord> records = scratch.journal.Records(nullptr);
        ASSERT_FALSE(records.empty());
        // Each restore forgets its record, so back() is the one just made.
        EXPECT_EQ(RestoreRecord(records.back(), scratch.journal, log.get(), kAlwaysOverwrite),
                  RestoreResult::kRestored)
            << name;
        EXPECT_NE(GetFileAttributesW(exact.c_str()), INVALID_FILE_ATTRIBUTES) << name << " back";
        DeleteFileW(exact.c_str());
    }
}

// The overwrite question runs a message loop in which the whole program
// runs: file-system redirection is on while it is asked. A file in the
// 64-bit system folder is seen only with redirection off.
TEST(RemoveEntry, TheOverwriteQuestionIsAskedWithRedirectionOn) {
    // Written with redirection off, the probe sits in the 64-bit system folder. With redirection
    // on it cannot be seen, which is what the callback checks.
    const std::string probe = "C:\\windows\\system32\\pellaro-redirection-probe.txt";
    {
        // Redirection is off only within this scope. The check after it shows redirection is on
        // again.
        FsRedirectionOff off;
        ASSERT_TRUE(WriteFileAtomically(probe, "64"));
        ASSERT_TRUE(WideFileExists(probe));
    }
    ASSERT_FALSE(WideFileExists(probe)) << "a 32-bit process sees the 32-bit system folder";

    const std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser);
    ScratchJournal scratch;
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT asked.bat", "first"));
    // A null log is accepted.
    ASSERT_EQ(RemoveEntry({"Startup (User)", "PT asked.bat", "x"}, RemovalReason::kUser,
                          scratch.journal, nullptr, true),
              RemovalResult::kRemoved);
    // A new file now sits where the restore would go, so the callback must be asked.
    ASSERT_TRUE(WriteFileAtomically(folder + "\\PT asked.bat", "second"));
    int asked = 0;
    bool redirectedWhileAsked = false;
    EXPECT_EQ(RestoreRecord(scratch.journal.Records(nullptr).back(), scratch.journal, nullptr,
                            [&](const RemovalRecord&) {
                                ++asked;
                                // The probe being invisible means redirection was on during the
                                // call.
                                redirectedWhileAsked = !WideFileExists(probe);
                                return true;
                            }),
              RestoreResult::kRestored);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(redirectedWhileAsked);
    EXPECT_EQ(test::FileText(folder + "\\PT asked.bat"), "first");
    DeleteFileW(Widen(folder + "\\PT asked.bat").c_str());
    // Redirection is turned off until the end of the test, so the delete reaches the probe where
    // it was written.
    FsRedirectionOff off;
    DeleteFileW(Widen(probe).c_str());
}
