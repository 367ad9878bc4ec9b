#include <gtest/gtest.h>

#include <set>

#include "actions/CommandLine.h"

using namespace pellaro;

TEST(SplitCommand, AsWindowsStartsIt) {
    const std::set<std::string> files = {
        "C:\\Program Files\\Some Dir\\tool.exe",
        "C:\\Program Files\\Some Dir\\tool.exe --flag",  // never reached: the shortest wins
        "C:\\Windows\\notepad.exe",
        "C:\\Tools\\run me.exe",
        "C:\\Tools\\run",
        "C:\\Apps\\two words.exe",
        "C:\\odd\\name with.ext",
    };
    const auto exists = [&files](const std::string& path) { return files.count(path) > 0; };
    const struct {
        const char* command;
        const char* file;
        const char* parameters;
    } cases[] = {
        {"\"C:\\Program Files\\Some Dir\\tool.exe\" --flag value",
         "C:\\Program Files\\Some Dir\\tool.exe", "--flag value"},
        {"\"C:\\Program Files\\Some Dir\\tool.exe\"", "C:\\Program Files\\Some Dir\\tool.exe", ""},
        {"  \"C:\\Missing\\x.exe\"   -a  ", "C:\\Missing\\x.exe", "-a"},  // quoted: taken as is
        {"\"C:\\No close quote.exe -a", "C:\\No close quote.exe -a", ""},
        {"C:\\Windows\\notepad.exe C:\\notes.txt", "C:\\Windows\\notepad.exe", "C:\\notes.txt"},
        {"C:\\Windows\\notepad C:\\notes.txt", "C:\\Windows\\notepad.exe", "C:\\notes.txt"},
        {"C:\\Program Files\\Some Dir\\tool.exe --flag value",
         "C:\\Program Files\\Some Dir\\tool.exe", "--flag value"},
        // An existing first token wins, as with Windows: unquoted paths
        // with spaces are ambiguous.
        {"C:\\Tools\\run me.exe /s", "C:\\Tools\\run", "me.exe /s"},
        {"C:\\Tools\\run", "C:\\Tools\\run", ""},
        {"C:\\Apps\\two words /s", "C:\\Apps\\two words.exe", "/s"},
        {"C:\\odd\\name with.ext -x", "C:\\odd\\name with.ext", "-x"},
        {"C:\\Nowhere\\prog.exe -a b", "C:\\Nowhere\\prog.exe", "-a b"},  // nothing exists
        {"rundll32.exe shell32.dll,Control_RunDLL", "rundll32.exe", "shell32.dll,Control_RunDLL"},
        {"", "", ""},
        {"\t C:\\Windows\\notepad.exe\t-x", "C:\\Windows\\notepad.exe", "-x"},
    };
    for (const auto& c : cases) {
        const SplitCommandLine split = SplitCommand(c.command, exists);
        EXPECT_EQ(split.file, c.file) << c.command;
        EXPECT_EQ(split.parameters, c.parameters) << c.command;
    }
}

// Found by fuzzing: Windows tries the shortest prefix first, so a file
// planted at "C:\Program Files\Acme.exe" runs instead of the program the
// command names. The split says which one runs, and that it is shadowed.
TEST(SplitCommand, APlantedShorterPrefixIsWhatRunsAndIsFlagged) {
    const std::set<std::string> files = {"C:\\Program Files\\Acme Tool\\tool.exe",
                                         "C:\\Program Files\\Acme.exe"};
    const auto exists = [&files](const std::string& path) { return files.count(path) > 0; };
    const SplitCommandLine planted =
        SplitCommand("C:\\Program Files\\Acme Tool\\tool.exe -q", exists);
    EXPECT_EQ(planted.file, "C:\\Program Files\\Acme.exe");
    EXPECT_EQ(planted.parameters, "Tool\\tool.exe -q");
    EXPECT_TRUE(planted.shadowed);

    const SplitCommandLine quoted =
        SplitCommand("\"C:\\Program Files\\Acme Tool\\tool.exe\" -q", exists);
    EXPECT_EQ(quoted.file, "C:\\Program Files\\Acme Tool\\tool.exe");
    EXPECT_FALSE(quoted.shadowed) << "quoted: no doubt";
    EXPECT_FALSE(SplitCommand("C:\\Program Files\\Acme.exe -q", exists).shadowed);
}

// Found by fuzzing: a long command made one file test per blank, each on a
// copy of the command so far. Only prefixes a path can be are tried now.
TEST(SplitCommand, LongCommandsCostAFewFileTests) {
    int tests = 0;
    const auto counting = [&tests](const std::string&) {
        ++tests;
        return false;
    };
    std::string blanks;
    for (int i = 0; i < 30000; ++i) blanks += "a ";
    std::string quotes;
    for (int i = 0; i < 30000; ++i) quotes += "a \"";
    for (const std::string& command : {blanks, quotes}) {
        tests = 0;
        const SplitCommandLine split = SplitCommand(command, counting);
        EXPECT_EQ(split.file, "a");
        EXPECT_LE(tests, 2 * 131) << "a test and its \".exe\" at each blank below MAX_PATH";
    }
}
