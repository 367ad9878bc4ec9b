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
    for (const auto& c : cases) EXPECT_EQ(ParseListText(c.text), c.lines) << c.text;
    EXPECT_EQ(ListText({"a\tb\tc", "", "d"}), "a\tb\tc\r\n\r\nd\r\n");
    EXPECT_EQ(ListText({}), "");
    EXPECT_EQ(ParseListText(ListText({"last line", ""})), (Lines{"last line", ""}));
}

TEST(ListFile, MovingBetweenListsFollowsTheIdentityRule) {
    AsciiTextComparer comparer;
    EntryLineList white(comparer);
    EntryLineList black(comparer);
    black.Add("HKCU:Run\tTool\tC:\\tool.exe");
    black.Add("HKCU:Run\tOther\tC:\\o.exe");
    black.Add("hkcu:run\ttool\tc:\\TOOL.exe");  // a hand-edited duplicate

    EXPECT_TRUE(MoveLineTo("HKCU:Run\tTool\tC:\\tool.exe", white, black));
    EXPECT_EQ(white.Lines(), Lines{"HKCU:Run\tTool\tC:\\tool.exe"});
    EXPECT_EQ(black.Lines(), (Lines{"HKCU:Run\tOther\tC:\\o.exe", "hkcu:run\ttool\tc:\\TOOL.exe"}))
        << "only the first copy leaves the other list";

    EXPECT_FALSE(MoveLineTo("HKCU:RUN\tTOOL\tc:\\tool.EXE", white, black))
        << "already listed in other letter case: nothing added";
    EXPECT_EQ(white.Count(), 1u);
    EXPECT_EQ(black.Lines(), Lines{"HKCU:Run\tOther\tC:\\o.exe"}) << "but the duplicate goes";

    EXPECT_TRUE(MoveLineTo("HKCU:Run\tTool\tC:\\tool.exe", black, white));
    EXPECT_EQ(white.Count(), 0u);
    EXPECT_EQ(black.Lines().back(), "HKCU:Run\tTool\tC:\\tool.exe") << "appended at the end";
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
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeStartupName(c.name), c.safe) << c.name;
}
