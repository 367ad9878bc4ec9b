/*
 * Tests the startup-entry model. An entry (location tag, name, command) becomes one TAB-separated
 * line and back, with ESC escapes for characters that would break the line. It also covers how a
 * Startup folder entry names its launch file, which entries count as the program's own, and the
 * fixed table of startup locations and their Winlogon defaults. EntryLineList finds lines by a
 * comparer's identity key rather than byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "monitor/EntryLineList.h"
#include "monitor/PloFct.h"

using namespace pellaro;

// LineToEntry splits at each raw TAB into at most three fields, fills missing ones with empty
// text, and undoes the ESC escapes.
TEST(EntryLine, RoundTripsAndSplitsAtEveryTab) {
    const TSuEntry entry{"HKCU:Run", "Tool", "\"C:\\Program Files\\Tool\\tool.exe\" -q"};
    EXPECT_EQ(EntryToLine(entry), "HKCU:Run\tTool\t\"C:\\Program Files\\Tool\\tool.exe\" -q");
    EXPECT_EQ(LineToEntry(EntryToLine(entry)), entry);

    // A raw TAB always ends a field, so a fourth field is lost. ESC before t, r or n stands for
    // TAB, CR or LF. An ESC with no such letter after it stays as it is, and a backslash before t
    // is plain text.
    const struct {
        const char* line;
        TSuEntry entry;
    } cases[] = {
        {"HKCU:Run", {"HKCU:Run", "", ""}},
        {"", {"", "", ""}},
        {"a\tb\tc\td", {"a", "b", "c"}},                            // a fourth field is dropped
        {"a\t\tc", {"a", "", "c"}},                                 // two TABs: an empty field
        {"HKCU:Run\tMy\tTool\tx.exe", {"HKCU:Run", "My", "Tool"}},  // a raw TAB splits
        {"HKCU:Run\tA\x1BtB\tC:\\x\x1Br\x1Bn", {"HKCU:Run", "A\tB", "C:\\x\r\n"}},
        {"HKCU:Run\tlone \x1B\t\x1Bx\x1B", {"HKCU:Run", "lone \x1B", "\x1Bx\x1B"}},
        {"Startup (User)\tSub\\t.lnk\t", {"Startup (User)", "Sub\\t.lnk", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(LineToEntry(c.line), c.entry) << c.line;
}

// No character of a name or a command changes the structure of a line:
// always three fields on one line, and back to the same entry. Lines without
// TAB, CR, LF or ESC are written byte for byte as before.
TEST(EntryLine, EscapeRoundTripsAnyFieldAndKeepsPlainLines) {
    // Ordinary text gets no escapes from EntryToLine, so such a line comes back unchanged.
    const std::string plain = "HKLM:Run\tVendor Tool\t\"C:\\Program Files\\V\\t.exe\" /s %1";
    EXPECT_EQ(EntryToLine(LineToEntry(plain)), plain);

    // The fields hold a CR LF followed by a would-be second entry, TABs, ESCs beside TABs, lone CR
    // and LF, all-empty fields, an embedded NUL and non-ASCII bytes; each must survive the round
    // trip.
    const TSuEntry cases[] = {
        {"HKCU:Run", "Injector", "C:\\u.exe\r\nHKCU:Run\tAV\tC:\\av.exe"},
        {"HKCU:Run", "Tab\tName", "x.exe"},
        {"HKCU:Run", "\x1Bt is not a tab", "\x1B\x1B\t\x1B"},
        {"Startup (User)", "\r", "\n"},
        {"", "", ""},
        {"HKCU:Run", std::string("nul\0kept", 9), "\xC3\xA9\x7F"},
    };
    for (const TSuEntry& entry : cases) {
        const std::string line = EntryToLine(entry);
        // The written line holds no CR, LF or NUL, so it stays one line in a list file, and
        // exactly two TABs, so it stays three fields.
        EXPECT_EQ(line.find_first_of(std::string_view("\r\n\0", 3)), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
        EXPECT_EQ(LineToEntry(line), entry) << line;
        EXPECT_EQ(EntryToLine(LineToEntry(line)), line);
    }
    // Worked example: the TAB in the name becomes ESC t, and CR LF become ESC r ESC n.
    EXPECT_EQ(EntryToLine({"HKCU:Run", "Tab\tName", "a\r\nb"}),
              "HKCU:Run\tTab\x1BtName\ta\x1Br\x1Bnb");
}

// For the two Startup rows the launch path is the folder joined to the entry name, with a
// backslash added only when the folder lacks one. The common folder here has none and the user's
// ends in one. Other rows give the command unchanged.
TEST(EntryLine, LaunchPathNamesTheStartupFileItself) {
    const std::string common = "C:\\ProgramData\\Startup";
    const std::string user = "C:\\Users\\u\\Startup\\";
    EXPECT_EQ(EntryLaunchPath({"Startup (Common)", "a.lnk", "C:\\a.exe"}, common, user),
              "C:\\ProgramData\\Startup\\a.lnk");
    EXPECT_EQ(EntryLaunchPath({"Startup (User)", "Sub\\b.bat", "C:\\x\\b.bat"}, common, user),
              "C:\\Users\\u\\Startup\\Sub\\b.bat");
    EXPECT_EQ(EntryLaunchPath({"startup (user)", "b.lnk", "C:\\b.exe"}, common, user), "C:\\b.exe")
        << "the tag test is exact";
    EXPECT_EQ(EntryLaunchPath({"HKLM:Run", "x", "%WINDIR%\\x.exe /s"}, common, user),
              "%WINDIR%\\x.exe /s");
}

// Strict needs both the program's name as the entry name and the program's path followed by
// /minimized as the command, each in any case and at any location tag; loose accepts an entry with
// either of the two.
TEST(OwnEntry, StrictWantsNameAndCommandLooseEither) {
    const std::string program = "C:\\Apps\\Pellaro.exe";
    const struct {
        TSuEntry entry;
        bool strict;
        bool loose;
    } cases[] = {
        {{"HKCU:Run", "Pellaro", "C:\\Apps\\Pellaro.exe /minimized"}, true, true},
        {{"HKLM64:Run", "PELLARO", "c:\\apps\\pellaro.EXE /MINIMIZED"}, true, true},
        {{"HKCU:Run", "Pellaro", "C:\\Other\\Pellaro.exe /minimized"}, false, true},
        {{"HKCU:Run", "Pellaro", "C:\\Apps\\Pellaro.exe"}, false, true},
        {{"HKCU:Run", "Other", "C:\\Apps\\Pellaro.exe /minimized"}, false, true},
        {{"HKCU:Run", "Other", "C:\\Apps\\Other.exe"}, false, false},
        {{"Startup (User)", "Pellaro", "C:\\Apps\\Pellaro.exe /minimized"}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOwnEntryStrict(c.entry, program), c.strict) << EntryToLine(c.entry);
        EXPECT_EQ(IsOwnEntryLoose(c.entry, program), c.loose) << EntryToLine(c.entry);
    }
}

// The test pins the first eight rows: Run and RunOnce of the user, the machine and the machine's
// Wow6432Node path, then the common and user Startup folders. Only the two HKLM64 rows are
// 64-bit-only.
TEST(Locations, TheFirstEightRowsKeepTheirTagsAndExactPaths) {
    const auto& rows = StartupLocations();
    ASSERT_GE(rows.size(), 8u);
    const char* tags[] = {"HKCU:Run",   "HKCU:RunOnce",   "HKLM:Run",         "HKLM:RunOnce",
                          "HKLM64:Run", "HKLM64:RunOnce", "Startup (Common)", "Startup (User)"};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_STREQ(rows[i].tag, tags[i]);
        EXPECT_EQ(std::string(rows[i].logText), std::string("Loading ") + tags[i]);
        EXPECT_EQ(rows[i].only64Bit, i == 4 || i == 5);
    }
    EXPECT_STREQ(rows[0].keyPath, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run\\");
    EXPECT_STREQ(rows[3].keyPath, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\");
    EXPECT_STREQ(rows[4].keyPath,
                 "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\run\\");
    EXPECT_EQ(rows[1].root, RegistryRoot::kCurrentUser);
    EXPECT_EQ(rows[2].root, RegistryRoot::kLocalMachine);
    EXPECT_EQ(rows[6].folder, KnownFolder::kStartupCommon);
    EXPECT_EQ(rows[7].folder, KnownFolder::kStartupUser);
    EXPECT_EQ(FindLocation("HKLM64:RunOnce"), &rows[5]);
    EXPECT_EQ(FindLocation("hkcu:run"), nullptr) << "tags match exactly";
}

// Rows 8 onward, in this order, are the policy Run keys and the Load and Run values of the Windows
// key. Next come the Winlogon Shell and Userinit values of the machine, its Wow6432Node path and
// the user. Last are the Service and Task rows, the Task row with no key path.
TEST(Locations, PolicyLegacyWinlogonServiceAndTaskRows) {
    const struct {
        const char* tag;
        LocationKind kind;
        RegistryRoot root;
        const char* keyPath;
        const char* valueName;
        WindowsDefault windowsDefault;
        bool only64Bit;
    } expected[] = {
        {"HKCU:PoliciesRun", LocationKind::kRegistry, RegistryRoot::kCurrentUser,
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\", nullptr,
         WindowsDefault::kNone, false},
        {"HKLM:PoliciesRun", LocationKind::kRegistry, RegistryRoot::kLocalMachine,
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\", nullptr,
         WindowsDefault::kNone, false},
        {"HKLM64:PoliciesRun", LocationKind::kRegistry, RegistryRoot::kLocalMachine,
         "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\",
         nullptr, WindowsDefault::kNone, true},
        {"HKCU:Load", LocationKind::kRegistryValue, RegistryRoot::kCurrentUser,
         "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\", "Load",
         WindowsDefault::kNone, false},
        {"HKCU:WindowsRun", LocationKind::kRegistryValue, RegistryRoot::kCurrentUser,
         "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\", "Run", WindowsDefault::kNone,
         false},
        {"HKLM:Shell", LocationKind::kRegistryValue, RegistryRoot::kLocalMachine,
         "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", "Shell",
         WindowsDefault::kShell, false},
        {"HKLM:Userinit", LocationKind::kRegistryValue, RegistryRoot::kLocalMachine,
         "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", "Userinit",
         WindowsDefault::kUserinit, false},
        {"HKLM64:Shell", LocationKind::kRegistryValue, RegistryRoot::kLocalMachine,
         "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", "Shell",
         WindowsDefault::kShell, true},
        {"HKLM64:Userinit", LocationKind::kRegistryValue, RegistryRoot::kLocalMachine,
         "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", "Userinit",
         WindowsDefault::kUserinit, true},
        {"HKCU:Shell", LocationKind::kRegistryValue, RegistryRoot::kCurrentUser,
         "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", "Shell",
         WindowsDefault::kShell, false},
        {"Service", LocationKind::kService, RegistryRoot::kLocalMachine,
         "SYSTEM\\CurrentControlSet\\Services\\", nullptr, WindowsDefault::kNone, false},
        {"Task", LocationKind::kTask, RegistryRoot::kLocalMachine, "", nullptr,
         WindowsDefault::kNone, false},
    };
    const auto& rows = StartupLocations();
    ASSERT_GE(rows.size(), 8u + std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const StartupLocation& row = rows[8 + i];
        const auto& e = expected[i];
        EXPECT_STREQ(row.tag, e.tag);
        EXPECT_EQ(row.kind, e.kind) << e.tag;
        EXPECT_EQ(row.root, e.root) << e.tag;
        EXPECT_STREQ(row.keyPath, e.keyPath) << e.tag;
        EXPECT_EQ(row.valueName == nullptr, e.valueName == nullptr) << e.tag;
        if (e.valueName) {
            EXPECT_STREQ(row.valueName, e.valueName) << e.tag;
        }
        EXPECT_EQ(row.windowsDefault, e.windowsDefault) << e.tag;
        EXPECT_EQ(row.only64Bit, e.only64Bit) << e.tag;
        EXPECT_EQ(std::string(row.logText), std::string("Loading ") + e.tag);
        // Each tag must lead FindLocation to this very row.
        EXPECT_EQ(FindLocation(e.tag), &row);
    }
}

// What every row must hold, whatever its place: a tag of its own, its log
// text, a 32-bit twin that reads what its native twin reads, and a removal
// that writes a default only where there is one.
TEST(Locations, EveryRowIsConsistent) {
    std::set<std::string> tags;
    for (const StartupLocation& row : StartupLocations()) {
        EXPECT_TRUE(tags.insert(row.tag).second) << row.tag;
        EXPECT_EQ(std::string(row.logText), std::string("Loading ") + row.tag);
        // A row with a native twin is the Wow6432Node copy of another row: 64-bit-only, its path
        // under Wow6432Node, and of the same kind and removal as the row it mirrors.
        if (row.nativeTwin) {
            const StartupLocation* twin = FindLocation(row.nativeTwin);
            ASSERT_NE(twin, nullptr) << row.tag;
            EXPECT_TRUE(row.only64Bit) << row.tag;
            EXPECT_NE(std::string(row.keyPath).find("Wow6432Node"), std::string::npos) << row.tag;
            EXPECT_EQ(twin->kind, row.kind) << row.tag;
            EXPECT_EQ(twin->onRemoval, row.onRemoval) << row.tag;
        }
        // A row whose removal writes Windows' default back must have a default to write.
        if (row.onRemoval == OnRemoval::kWriteDefault) {
            EXPECT_NE(row.windowsDefault, WindowsDefault::kNone) << row.tag;
        }
        if (row.kind == LocationKind::kRegistryValue) {
            EXPECT_NE(row.valueName, nullptr) << row.tag;
        }
    }
    // The user's Winlogon values have no default of their own: Windows uses
    // the machine's when the user has none, so removing one deletes it.
    EXPECT_EQ(FindLocation("HKCU:Shell")->onRemoval, OnRemoval::kDeleteValue);
    EXPECT_EQ(FindLocation("HKLM:Shell")->onRemoval, OnRemoval::kWriteDefault);
}

// Blanks around the data and case are ignored, but nothing added is accepted: a second program
// after a comma, a path before explorer.exe, or a Userinit without its trailing comma all fail.
// kEmpty accepts only empty data.
TEST(Locations, WinlogonDefaults) {
    const std::string system = "C:\\Windows\\system32";
    const struct {
        const char* data;
        WindowsDefault value;
        bool isDefault;
    } cases[] = {
        {"explorer.exe", WindowsDefault::kShell, true},
        {" Explorer.EXE ", WindowsDefault::kShell, true},
        {"explorer.exe, C:\\evil.exe", WindowsDefault::kShell, false},
        {"C:\\Windows\\explorer.exe", WindowsDefault::kShell, false},
        {"C:\\Windows\\system32\\userinit.exe,", WindowsDefault::kUserinit, true},
        {"c:\\windows\\SYSTEM32\\userinit.exe,", WindowsDefault::kUserinit, true},
        {"C:\\Windows\\system32\\userinit.exe", WindowsDefault::kUserinit, false},
        {"C:\\Windows\\system32\\userinit.exe,C:\\evil.exe", WindowsDefault::kUserinit, false},
        {"explorer.exe", WindowsDefault::kNone, false},
        {"autocheck autochk *", WindowsDefault::kBootExecute, true},
        {"autocheck autochk * | C:\\evil.exe", WindowsDefault::kBootExecute, false},
        {"rdpclip", WindowsDefault::kRdpStartup, true},
        {"rdpclip, C:\\evil.exe", WindowsDefault::kRdpStartup, false},
        {"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp",
         WindowsDefault::kUserStartup, true},
        {"%programdata%\\microsoft\\windows\\start menu\\programs\\startup",
         WindowsDefault::kCommonStartup, true},
        {"C:\\Elsewhere", WindowsDefault::kUserStartup, false},
        {"", WindowsDefault::kEmpty, true},
        {"C:\\hook.dll", WindowsDefault::kEmpty, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWindowsDefault(c.data, c.value, system), c.isDefault) << c.data;
    }
    // The Userinit default is built from the given system folder plus the trailing comma, the same
    // text the check above accepts.
    EXPECT_EQ(WindowsDefaultData(WindowsDefault::kUserinit, system),
              "C:\\Windows\\system32\\userinit.exe,");
}

// Whole lines are compared through the comparer's case-blind identity, and Find returns the first
// of several equal lines.
TEST(EntryLineList, IdentityIgnoresCaseOverTheWholeLineAndTakesTheFirstMatch) {
    AsciiTextComparer comparer;
    EntryLineList list(comparer);
    list.Add("HKCU:Run\tTool\tC:\\tool.exe");
    list.Add("HKCU:Run\tOther\tC:\\other.exe");
    list.Add("hkcu:run\tTOOL\tc:\\TOOL.exe");  // the same entry again
    EXPECT_EQ(list.Find("HKCU:RUN\ttool\tC:\\Tool.EXE"), 0u);
    EXPECT_EQ(list.Find("HKCU:Run\tTool\tC:\\tool.exe "), EntryLineList::npos) << "whole line";
    EXPECT_EQ(list.Find("HKCU:Run\tTool"), EntryLineList::npos);

    // Positions shift after the erase: the duplicate at 2 moves to 1 and "Other" to 0.
    list.EraseAt({0});  // deleting the first match leaves the duplicate, now first
    EXPECT_EQ(list.Find("HKCU:Run\tTool\tC:\\tool.exe"), 1u);
    EXPECT_EQ(list.Find("HKCU:Run\tOther\tC:\\OTHER.exe"), 0u);
    list.Add("Startup (User)\ta.lnk\tC:\\a.exe");
    EXPECT_EQ(list.Find("startup (user)\tA.lnk\tc:\\a.exe"), 2u);
    list.Clear();
    EXPECT_FALSE(list.Contains("HKCU:Run\tOther\tC:\\other.exe"));
}

// FindEach gives each equal query its own row, in order: the queries equal to "a\t1\tx" get rows
// 0, 2 and 4, and a fourth finds none left.
TEST(EntryLineList, FindEachGivesEqualRowsEqualLinesAndEraseKeepsTheIndex) {
    AsciiTextComparer comparer;
    EntryLineList list(comparer);
    list.Assign({"a\t1\tx", "b\t2\ty", "A\t1\tX", "c\t3\tz", "a\t1\tx"});
    using Positions = std::vector<size_t>;
    const size_t none = EntryLineList::npos;
    EXPECT_EQ(list.FindEach({"a\t1\tx", "A\t1\tx", "a\t1\tx", "a\t1\tx", "c\t3\tz", "d"}),
              (Positions{0, 2, 4, none, 3, none}));
    // EraseAt skips npos, out-of-range and repeated positions and removes rows 0, 2 and 4
    // together, leaving the b and c lines.
    list.EraseAt({4, 0, none, 2, 99, 0});
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"b\t2\ty", "c\t3\tz"}));
    EXPECT_EQ(list.Find("C\t3\tZ"), 1u);
    EXPECT_EQ(list.Find("a\t1\tx"), none);
    list.Add("a\t1\tx");
    EXPECT_EQ(list.Find("a\t1\tx"), 2u);
}

namespace {

// A locale that also takes "ß" and "SS" for the same text, as some do: the
// identity key must bring such pairs together.
class EszettComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override {
        return IdentityKey(a) == IdentityKey(b);
    }
    std::string IdentityKey(std::string_view text) const override {
        // Starts from the ASCII comparer's key, then replaces each two-byte UTF-8 sharp s with
        // "ss", so both spellings share a key.
        std::string key = ascii_.IdentityKey(text);
        std::string folded;
        for (size_t i = 0; i < key.size(); ++i) {
            // compare with a length of 2 stays in bounds at the last byte, where it just compares
            // fewer bytes.
            const bool eszett = key.compare(i, 2, "\xC3\x9F") == 0;
            folded += eszett ? "ss" : key.substr(i, 1);
            if (eszett) ++i;
        }
        return folded;
    }

private:
    AsciiTextComparer ascii_;
};

}  // namespace

// The stored name has six characters and the query seven, yet Find matches them, so it must go by
// the identity key and not by character count.
TEST(EntryLineList, FindsWhatTheLocaleCallsEqualEvenAcrossLengths) {
    EszettComparer comparer;
    EntryLineList list(comparer);
    list.Add(
        "HKCU:Run\tStra\xC3\x9F"
        "e\tC:\\s.exe");
    EXPECT_EQ(list.Find("HKCU:Run\tSTRASSE\tC:\\s.exe"), 0u);
}
