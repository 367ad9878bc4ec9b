/*
 * Tests ProgramOfCommand, which maps a command line to the file that actually runs. Machine()
 * builds a ProgramLookup for a fake machine: expand replaces two environment variables, exists
 * answers from a fixed set of files ignoring case, and searchFolders gives the order in which bare
 * names are looked up. The cases cover quoting, unquoted paths with spaces, missing extensions,
 * hosts whose real target is an argument, nested shell commands, a service DLL annotation and
 * kernel path prefixes.
 */
#include "monitor/ProgramOfCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

using namespace pellaro;

namespace {

// A machine with a few files, and %SystemRoot% and %ProgramFiles% set.
ProgramLookup Machine() {
    // Static so that the exists lambda, which captures nothing, can reach it. Whole paths are
    // compared, so a folder alone is never found.
    static const std::set<std::string> files = {
        "C:\\Windows\\System32\\notepad.exe",
        "C:\\Windows\\System32\\rundll32.exe",
        "C:\\Windows\\System32\\shell32.dll",
        "C:\\Windows\\System32\\regsvr32.exe",
        "C:\\Windows\\System32\\cmd.exe",
        "C:\\Windows\\System32\\wscript.exe",
        "C:\\Windows\\System32\\mshta.exe",
        "C:\\Windows\\System32\\svchost.exe",
        "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
        "C:\\Windows\\System32\\drivers\\pt.sys",
        "C:\\Program Files\\Tool\\tool.exe",
        "C:\\Program Files\\Acme Tool\\tool.exe",
        "C:\\x\\evil.dll",
        "C:\\Windows\\explorer.exe",
    };
    ProgramLookup lookup;
    // Replaces every occurrence with case; other %...% names are left as written.
    lookup.expand = [](const std::string& text) {
        std::string out = text;
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>{"%SystemRoot%", "C:\\Windows"},
              {"%ProgramFiles%", "C:\\Program Files"}}) {
            // Searching from the start each time still ends, because neither value contains its
            // own variable name.
            for (size_t at; (at = out.find(name)) != std::string::npos;)
                out.replace(at, name.size(), value);
        }
        return out;
    };
    // Names in any case, as the file system takes them.
    lookup.exists = [](const std::string& path) {
        for (const std::string& file : files) {
            // The size check comes first, so std::equal never reads past the end of path.
            if (file.size() == path.size() &&
                std::equal(file.begin(), file.end(), path.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                })) {
                return true;
            }
        }
        return false;
    };
    // Order matters: notepad resolves in System32, which comes first, while explorer.exe exists
    // only in the second folder.
    lookup.searchFolders = {"C:\\Windows\\System32", "C:\\Windows",
                            "C:\\Windows\\System32\\WindowsPowerShell\\v1.0"};
    return lookup;
}

}  // namespace

TEST(ProgramOfCommand, TheFileThatRunsForRealLookingCommands) {
    const struct {
        const char* command;
        const char* program;
    } cases[] = {
        {"", ""},
        {"\"C:\\Program Files\\Tool\\tool.exe\" --quiet", "C:\\Program Files\\Tool\\tool.exe"},
        {"C:\\Program Files\\Acme Tool\\tool.exe /min", "C:\\Program Files\\Acme Tool\\tool.exe"},
        {"%ProgramFiles%\\Tool\\tool.exe", "C:\\Program Files\\Tool\\tool.exe"},
        {"C:\\Program Files\\Tool\\tool", "C:\\Program Files\\Tool\\tool.exe"},
        {"notepad.exe C:\\notes.txt", "C:\\Windows\\System32\\notepad.exe"},
        {"notepad", "C:\\Windows\\System32\\notepad.exe"},
        {"explorer.exe", "C:\\Windows\\explorer.exe"},
        {"unknown.exe /x", "unknown.exe"},
        {"C:\\gone\\missing.exe", "C:\\gone\\missing.exe"},
        {"rundll32.exe C:\\x\\evil.dll,Start", "C:\\x\\evil.dll"},
        {"rundll32.exe \"C:\\a b\\evil.dll\",Start arg", "C:\\a b\\evil.dll"},
        {"RUNDLL32 shell32.dll,Control_RunDLL", "C:\\Windows\\System32\\shell32.dll"},
        {"cmd /c start \"C:\\x\\b.exe\"", "C:\\x\\b.exe"},
        {"rundll32.exe", "C:\\Windows\\System32\\rundll32.exe"},
        {"regsvr32.exe /s /n /i:x C:\\x\\evil.dll", "C:\\x\\evil.dll"},
        {"%SystemRoot%\\System32\\cmd.exe /c \"C:\\x\\run.bat\"", "C:\\x\\run.bat"},
        {"cmd /c start \"\" \"C:\\Program Files\\Tool\\tool.exe\" -x",
         "C:\\Program Files\\Tool\\tool.exe"},
        {"cmd.exe /q /c start /min notepad", "C:\\Windows\\System32\\notepad.exe"},
        {"cmd.exe /c cmd.exe /c C:\\x\\deep.bat", "C:\\x\\deep.bat"},
        {"cmd.exe", "C:\\Windows\\System32\\cmd.exe"},
        {"wscript.exe //B //Nologo \"C:\\x\\s.vbs\" arg", "C:\\x\\s.vbs"},
        {"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"C:\\x\\p.ps1\" -a",
         "C:\\x\\p.ps1"},
        {"powershell -enc SQBFAFgA",
         "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"},
        {"mshta.exe \"C:\\x\\a.hta\"", "C:\\x\\a.hta"},
        {"mshta.exe vbscript:Execute(\"x\")", "C:\\Windows\\System32\\mshta.exe"},
        {"mshta https://example.test/a.hta", "C:\\Windows\\System32\\mshta.exe"},
        {"C:\\Windows\\System32\\svchost.exe -k netsvcs | ServiceDll: %SystemRoot%\\x\\svc.dll",
         "C:\\Windows\\x\\svc.dll"},
        {"\"C:\\Program Files\\Tool\\tool.exe\" /check | C:\\v\\second.exe",
         "C:\\Program Files\\Tool\\tool.exe"},
        {"cmd.exe /c \"C:\\x\\a.bat | more\"", "C:\\x\\a.bat"},
        {"\\SystemRoot\\System32\\drivers\\pt.sys", "C:\\Windows\\System32\\drivers\\pt.sys"},
        {"System32\\drivers\\pt.sys", "C:\\Windows\\System32\\drivers\\pt.sys"},
        {"\\??\\C:\\x\\evil.dll", "C:\\x\\evil.dll"},
    };
    const ProgramLookup lookup = Machine();
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramOfCommand(c.command, lookup), c.program) << c.command;
    }
}
