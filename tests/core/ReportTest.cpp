/*
 * Checks the report output: each row becomes one JSON line whose fields read back unchanged, rows
 * are joined with a newline after each, and an exit code says whether any entry that would start
 * is unknown. Lines are parsed with the test JSON reader rather than compared as raw text, so any
 * escaping passes as long as the values survive it.
 */
#include <gtest/gtest.h>

#include "../support/JsonObject.h"
#include "app/Report.h"

using namespace pellaro;
using test::JsonObject;
using test::JsonValue;

// Any text an entry can hold comes back equal from the report's line.
TEST(Report, EachLineIsAJsonObjectThatReadsBackEqual) {
    // Quotes, backslashes, tabs, CR/LF, control bytes, DEL, multi-byte UTF-8 and empty fields all
    // have to come back equal from one line.
    const TSuEntry entries[] = {
        {"HKCU:Run", "Plain", "C:\\Program Files\\Acme\\acme.exe /tray"},
        {"HKLM:Run", "Quotes \"and\" back\\slashes", "\"C:\\a b\\c.exe\" \"arg\""},
        {"Startup (User)", "Tab\there, line\r\nend", "x\x01y\x1F\x7Fz"},
        {"Task", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "/ slash"},
        {"Service", "", ""},
    };
    for (const TSuEntry& entry : entries) {
        // The row is marked black-listed by a policy list, so the read-back expects "state" to be
        // the quoted text "black" and "policy" to be the unquoted literal true.
        ReportRow row{entry, ReportKindOf(entry.Location), {ListedOn::kBlack, true}};
        const std::string line = ReportLine(row);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line per entry";
        const std::optional<JsonObject> read = test::ReadJsonObject(line);
        ASSERT_TRUE(read) << line;
        EXPECT_EQ(*read, (JsonObject{{"location", JsonValue{true, entry.Location}},
                                     {"name", JsonValue{true, entry.Name}},
                                     {"command", JsonValue{true, entry.Command}},
                                     {"kind", JsonValue{true, row.kind}},
                                     {"state", JsonValue{true, "black"}},
                                     {"policy", JsonValue{false, "true"}}}))
            << line;
    }
    EXPECT_EQ(ReportKindOf("Startup (User)"), "folder");
    EXPECT_EQ(ReportKindOf("HKLM:Run"), "registry");
}

TEST(Report, TheExitCodeSaysWhetherAnEntryThatStartsIsUnknown) {
    const TSuEntry entry{"HKCU:Run", "X", "C:\\x.exe"};
    const ReportRow white{entry, "registry", {ListedOn::kWhite, false}};
    // A default judgement means no list holds the entry, so this row counts as unknown unless
    // something else accepts it.
    const ReportRow unknown{entry, "registry", {}};
    ReportRow own = unknown;
    own.ownEntry = true;
    ReportRow disabled = unknown;
    disabled.disabled = true;
    EXPECT_EQ(ReportExitCode({}), kReportAllKnown);
    // The empty set, a white-listed row, the program's own entry and a disabled entry all count as
    // known; a single unknown row is enough to change the code.
    EXPECT_EQ(ReportExitCode({white, own, disabled}), kReportAllKnown);
    EXPECT_EQ(ReportExitCode({white, unknown}), kReportSomeUnknown);
    // The own entry is written as "white" with policy false; the disabled one stays "unknown" but
    // gets a trailing "disabled":true.
    EXPECT_NE(ReportLine(own).find("\"state\":\"white\",\"policy\":false}"), std::string::npos)
        << "the program's own entry is accepted";
    EXPECT_NE(
        ReportLine(disabled).find("\"state\":\"unknown\",\"policy\":false,\"disabled\":true}"),
        std::string::npos);
    // The last line also ends in "\n".
    EXPECT_EQ(ReportText({white, white}), ReportLine(white) + "\n" + ReportLine(white) + "\n");
}
