/*
 * Tests the subkey helpers. A kept subkey, which is a name plus typed values, turns into
 * length-prefixed text that must parse back to an equal value. Entry names and allowed paths are
 * derived per startup location row. RecordFault checks a removal record's stored subkey text
 * against its row and returns an empty string only when it accepts the record.
 */
#include "monitor/SubkeyRules.h"

#include <gtest/gtest.h>

#include "actions/RemovalJournal.h"

using namespace pellaro;

namespace {

// Dereferences the FindLocation result directly, so each tag passed here is expected to be in the
// location table.
const StartupLocation& Row(const char* tag) { return *FindLocation(tag); }

}  // namespace

// Whatever bytes a name or data holds, a kept subkey reads back as it was;
// anything but exactly one kept subkey is refused.
TEST(SubkeyRules, AKeptSubkeyReadsBackAndDamagedTextIsRefused) {
    // The value data holds embedded NULs and a leading 0x01 byte, one value name is empty, and
    // another looks like a length prefix ("12:ab"), so the text form cannot rely on terminators or
    // separators.
    const KeptSubkey kept{"Pkg 1:2",
                          {{"DllName", 2, std::string("C:\\x.dll\0\0", 10)},
                           {"", 4, std::string("\x01\x00\x00\x00", 4)},
                           {"12:ab", 3, ""}}};
    const std::string text = KeptSubkeyText(kept);
    EXPECT_EQ(ParseKeptSubkey(text), kept);
    // Length, colon, then that many bytes: "4:Name" is a subkey named "Name" with no values, the
    // smallest text that parses.
    EXPECT_EQ(ParseKeptSubkey("4:Name"), (KeptSubkey{"Name", {}}));
    // Covers empty text, a length running past the end, value fields cut off partway, and lengths
    // that are not plain decimal. Each must give an empty result rather than a partly filled
    // subkey.
    for (const char* damaged :
         {"", "5:Name", "4:Name7:DllName", "4:Name7:DllName1:x0:", "4:Name7:DllName0:0:", "x:Name",
          "-1:Name", "4:Name7:DllName1:23:ab"}) {
        EXPECT_FALSE(ParseKeptSubkey(damaged)) << damaged;
    }
}

TEST(SubkeyRules, NamesAndPathsOfEachRow) {
    const StartupLocation& runOnceEx = Row("HKLM:RunOnceEx");
    const StartupLocation& activeSetup = Row("HKLM:ActiveSetup");
    const StartupLocation& notify = Row("HKLM:Notify");
    // RunOnceEx joins the subkey path and value name with a backslash and ignores the title.
    // ActiveSetup adds the title in parentheses only when it is not empty. Notify uses the subkey
    // alone.
    EXPECT_EQ(SubkeyEntryName(runOnceEx, "0001\\Depend", "Line1", "Title"), "0001\\Depend\\Line1");
    EXPECT_EQ(SubkeyEntryName(activeSetup, "{ab-12}", "StubPath", "Tool Setup"),
              "{ab-12} (Tool Setup)");
    EXPECT_EQ(SubkeyEntryName(activeSetup, "{ab-12}", "StubPath", ""), "{ab-12}");
    EXPECT_EQ(SubkeyEntryName(notify, "Pkg", "DllName", "ignored"), "Pkg");

    // RunOnceEx accepts a top subkey and its Depend child but no other child. Notify accepts one
    // level only. Any ".." or empty path is refused.
    const struct {
        const StartupLocation& row;
        const char* path;
        bool listed;
    } paths[] = {
        {runOnceEx, "0001", true},
        {runOnceEx, "0001\\Depend", true},
        {runOnceEx, "0001\\Other", false},
        {runOnceEx, "..\\Depend", false},
        {notify, "Pkg", true},
        {notify, "Pkg\\Depend", false},
        {notify, "..", false},
        {notify, "", false},
    };
    for (const auto& c : paths) {
        EXPECT_EQ(IsListedSubkeyPath(c.row, c.path), c.listed) << c.row.tag << " " << c.path;
    }
}

// A forged record cannot make a restore write where removal never took
// from: another subkey, another value, or what cannot be read.
TEST(SubkeyRules, RecordsOfSubkeyRowsAreChecked) {
    // Base record for a Notify row. faultWith copies it and replaces only data, so each case
    // differs only in the kept subkey.
    RemovalRecord record;
    record.time = "2026-12-13 10:00:00";
    record.location = "HKLM:Notify";
    record.kind = "subkey value";
    record.name = "Pkg";
    record.command = "C:\\x.dll";
    const auto faultWith = [&](const KeptSubkey& kept) {
        RemovalRecord r = record;
        r.data = KeptSubkeyText(kept);
        return RecordFault(r);
    };
    // Accepted: the subkey name equals record.name "Pkg" and a DllName value is present, with
    // extra values allowed.
    EXPECT_EQ(faultWith({"Pkg", {{"DllName", 1, "x"}, {"Startup", 1, "y"}}}), "");
    // A different subkey name, a missing DllName, or no values at all each yield a non-empty
    // fault.
    EXPECT_NE(faultWith({"..\\Run", {{"DllName", 1, "x"}}}), "");
    EXPECT_NE(faultWith({"Pkg", {{"Startup", 1, "y"}}}), "");
    EXPECT_NE(faultWith({"Pkg", {}}), "");
    // Data that does not parse as a kept subkey is faulted as well.
    record.data = "garbage";
    EXPECT_NE(RecordFault(record), "");
}
