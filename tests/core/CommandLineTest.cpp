#include <gtest/gtest.h>

#include <set>

#include "actions/CommandLine.h"

using namespace pellaro;

TEST(SplitCommand, AsWindowsStartsIt) {
    const std::set<std::string> files = {
        "C:\\Program Files\\Some Dir\\tool.exe",
        "C:\\Program Files\\Some Dir\\tool.exe --flag",  // never reached: the longest wins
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
         "C:\\Program Files\\Some Dir\\tool.exe --flag", "value"},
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
