/*
 * Covers list-file text, moving entry lines between two EntryLineList objects, and the
 * startup-name check used before removal. Moving compares lines with an ASCII case-insensitive
 * comparer. It takes the first matching copy out of the other list, then appends the line to the
 * target only when no equal line is already there. It reports whether it appended.
 */
#include <gtest/gtest.h>

#include "actions/RemovalRules.h"
#include "lists/ListFile.h"

using namespace pellaro;

using Lines = std::vector<std::string>;

TEST(ListFile, EveryLineEndingAndEmptyLinesCount) {
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a\tb\tc\r\n", {"a\tb\tc"}},
        {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"one\r\n\r\nthree\r\n", {"one", "", "three"}},
        {"\n", {""}},
        {"x\r\r\n", {"x", ""}},
        {std::string("nul\0inside\r\nnext", 16), {std::string("nul\0inside", 10), "next"}},
    };
    // Each of CR LF, CR and LF ends a line, so "x\r\r\n" gives "x" and then an empty line. A final
    // break adds no extra line, and NUL bytes stay ordinary text.
    for (const auto& c : cases) EXPECT_EQ(ParseListText(c.text), c.lines) << c.text;
    // Every line, the last one included, ends in CR LF; an empty list gives empty text.
    EXPECT_EQ(ListText({"a\tb\tc", "", "d"}), "a\tb\tc\r\n\r\nd\r\n");
    EXPECT_EQ(ListText({}), "");
    // A trailing empty line survives the round trip because it is written as its own CR LF.
    EXPECT_EQ(ParseListText(ListText({"last line", ""})), (Lines{"last line", ""}));
}

TEST(ListFile, MovingBetweenListsFollowsTheIdentityRule) {
    AsciiTextComparer comparer;
    EntryLineList white(comparer);
    EntryLineList black(comparer);
    black.Add("HKCU:Run\tTool\tC:\\tool.exe");
    black.Add("HKCU:Run\tOther\tC:\\o.exe");
    // Equal to the first line except for letter case.
    black.Add("hkcu:run\ttool\tc:\\TOOL.exe");  // a hand-edited duplicate

    EXPECT_TRUE(MoveLineTo("HKCU:Run\tTool\tC:\\tool.exe", white, black));
    EXPECT_EQ(white.Lines(), Lines{"HKCU:Run\tTool\tC:\\tool.exe"});
    EXPECT_EQ(black.Lines(), (Lines{"HKCU:Run\tOther\tC:\\o.exe", "hkcu:run\ttool\tc:\\TOOL.exe"}))
        << "only the first copy leaves the other list";

    // Returns false because white already holds the line in another case, yet one matching copy is
    // still taken out of black.
    EXPECT_FALSE(MoveLineTo("HKCU:RUN\tTOOL\tc:\\tool.EXE", white, black))
        << "already listed in other letter case: nothing added";
    EXPECT_EQ(white.Count(), 1u);
    EXPECT_EQ(black.Lines(), Lines{"HKCU:Run\tOther\tC:\\o.exe"}) << "but the duplicate goes";

    EXPECT_TRUE(MoveLineTo("HKCU:Run\tTool\tC:\\tool.exe", black, white));
    EXPECT_EQ(white.Count(), 0u);
    EXPECT_EQ(black.Lines().back(), "HKCU:Run\tTool\tC:\\tool.exe") << "appended at the end";
}

// A batch does what the same lines one after the other would do: duplicates
// on either list, equal lines in the batch, lines on neither list.
TEST(ListFile, MovingManyLinesAtOnceEqualsMovingThemOneByOne) {
    AsciiTextComparer comparer;
    const Lines startTarget = {"HKCU:Run\tKept\tk.exe", "HKCU:Run\tTWICE\tT.EXE"};
    const Lines startOther = {"HKCU:Run\tA\ta.exe", "HKCU:Run\tTwice\tt.exe", "hkcu:run\ta\tA.EXE",
                              "HKCU:Run\tB\tb.exe", "HKCU:Run\ttwice\tt.exe", "HKCU:Run\tA\ta.exe"};
    const Lines batches[] = {
        {"HKCU:Run\tA\ta.exe"},
        {"HKCU:Run\tA\ta.exe", "HKCU:Run\tA\ta.exe"},
        {"HKCU:Run\tTwice\tt.exe", "HKCU:Run\tNone\tn.exe", "HKCU:Run\tB\tb.exe"},
        {"HKCU:Run\tA\ta.exe", "HKCU:RUN\tA\tA.exe", "HKCU:Run\ta\ta.exe", "x"},
        {},
    };
    for (const Lines& batch : batches) {
        EntryLineList oneTarget(comparer), oneOther(comparer);
        EntryLineList allTarget(comparer), allOther(comparer);
        oneTarget.Assign(startTarget);
        allTarget.Assign(startTarget);
        oneOther.Assign(startOther);
        allOther.Assign(startOther);
        std::vector<bool> oneAdded;
        for (const std::string& line : batch) {
            oneAdded.push_back(MoveLineTo(line, oneTarget, oneOther));
        }
        // The batch returns one added flag per input line, exactly as the single calls do.
        EXPECT_EQ(MoveLinesTo(batch, allTarget, allOther), oneAdded) << ListText(batch);
        EXPECT_EQ(allTarget.Lines(), oneTarget.Lines()) << ListText(batch);
        EXPECT_EQ(allOther.Lines(), oneOther.Lines()) << ListText(batch);
        for (const std::string& line : oneOther.Lines()) {
            // Find on each remaining line must give the same position as in the one-by-one list,
            // so lookups stay right after removals shift the lines.
            EXPECT_EQ(allOther.Find(line), oneOther.Find(line)) << "the index follows the deletes";
        }
    }
}

TEST(RemovalRules, OnlyNamesInsideTheStartupFolderAreSafe) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"tool.lnk", true},
        {"Sub\\tool.lnk", true},
        {"Deep\\Sub\\run me.bat", true},
        {"..file.txt", true},
        {"", false},
        {"..\\evil.exe", false},
        {"Sub\\..\\..\\evil.exe", false},
        {"Sub/../evil.exe", false},
        {". .\\evil.exe", false},
        {"\\Windows\\notepad.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"tool.lnk:stream", false},
        {"\\\\server\\share\\x.exe", false},
        {"..\0.", false},  // found by fuzzing: a NUL hid the ".." part
        {"tool\x01.lnk", false},
    };
    // ".." is refused as a whole path part but allowed as the start of a file name. A forward
    // slash counts as a separator, and any colon is refused, whether it marks a drive or a stream.
    for (const auto& c : cases) EXPECT_EQ(IsSafeStartupName(c.name), c.safe) << c.name;
}
