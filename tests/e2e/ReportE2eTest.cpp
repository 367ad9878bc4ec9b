// "Pellaro.exe /report" with the real exe, beside a running copy: every
// entry as a JSON line, names and commands of any text read back equal,
// and the exit codes a script relies on.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/JsonObject.h"
#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "lists/ListFile.h"
#include "monitor/PloFct.h"
#include "win32/FileIo.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// code starts as STILL_ACTIVE, so a child that was never created cannot pass a check for 0, 1 or
// 2.
struct Report {
    DWORD code = STILL_ACTIVE;
    std::vector<test::JsonObject> rows;
    bool valid = true;  // every line one JSON object
};

// Splits at '\n'. A final line with no newline marks the report invalid and is dropped. A line
// that is not one JSON object also marks it invalid but is skipped, and the later lines are still
// read. Empty text gives a valid report with no rows.
Report ParseReport(const std::string& text) {
    Report report;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            report.valid = false;  // every line ends
            break;
        }
        const std::optional<test::JsonObject> row =
            test::ReadJsonObject(std::string_view(text).substr(start, end - start));
        if (!row) report.valid = false;
        if (row) report.rows.push_back(*row);
        start = end + 1;
    }
    return report;
}

Report ReportToFile(const test::ProgramCopy& program, const std::string& path) {
    // An old file is deleted first so that a run that writes nothing yields no rows rather than
    // stale ones. The result of ReadFileBytes is not checked; empty bytes give an empty report.
    DeleteFileW(Widen(path).c_str());
    const Process process = Launch(program.Path(), {"/report", path});
    const DWORD code = WaitForExit(process, 30000);
    std::string bytes;  // UTF-8, no byte-order mark
    ReadFileBytes(path, bytes);
    Report report = ParseReport(bytes);
    report.code = code;
    return report;
}

// Standard output through a pipe, as a script that runs it reads it.
Report ReportToPipe(const test::ProgramCopy& program) {
    // The pipe is created inheritable, then the read end is made non-inheritable so that the child
    // holds only the write end.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &inheritable, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    // The child's input and error handles are the test's own standard error.
    startup.hStdInput = startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // "-" in place of a file name asks for the report on standard output.
    std::wstring commandLine = L"\"" + Widen(program.Path()) + L"\" /report -";
    PROCESS_INFORMATION info = {};
    Report report;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return report;
    }
    // Once the parent's copy of the write end is closed, ReadFile fails or returns 0 bytes when
    // the child ends, and the loop stops.
    CloseHandle(write);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(read);
    // Waits up to 30 s after the pipe has been drained; the exit code read afterwards is the
    // report's code.
    WaitForSingleObject(info.hProcess, 30000);
    GetExitCodeProcess(info.hProcess, &report.code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // The exit code is kept aside because report is replaced by the parsed text.
    const DWORD code = report.code;
    report = ParseReport(text);
    report.code = code;
    return report;
}

// Returns the first row whose "name" text is equal, or nullptr when none is.
const test::JsonObject* RowNamed(const Report& report, const std::string& name) {
    const auto found = std::find_if(report.rows.begin(), report.rows.end(),
                                    [&](const auto& row) { return row.at("name").text == name; });
    return found == report.rows.end() ? nullptr : &*found;
}

}  // namespace

TEST(ReportE2e, EveryEntryAsAJsonLineAndTheExitCodeSaysWhetherAnyIsUnknown) {
    // Without lists, every entry starts as unknown.
    for (const char* file : {"white.lst", "black.lst"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
    test::MakeDataFolder();
    test::InstalledMark installed;
    test::ProgramCopy program("report", false);
    // Names and commands with quotes, backslashes, a tab and non-ASCII UTF-8, which the JSON must
    // escape and read back equal.
    const struct {
        const char* name;
        const char* command;
    } odd[] = {
        {"PT Report \"quoted\"", "\"C:\\Program Files\\A b\\a.exe\" --x=\"1\""},
        {"PT Report back\\slash", "C:\\dir\\b.exe \\\\server\\share"},
        {"PT Report\ttab", "C:\\t.exe\targ"},
        {"PT Report Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "C:\\\xC3\xBC\\\xE2\x82\xAC.exe"},
    };
    // Each temporary Run value stays alive in the vector until the test ends.
    std::vector<std::unique_ptr<test::TemporaryValue>> values;
    for (const auto& value : odd) {
        values.push_back(std::make_unique<test::TemporaryValue>(HKEY_CURRENT_USER, test::kRunPath,
                                                                0, value.name, value.command));
    }
    // A copy runs meanwhile: the report is not handed to it.
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    const std::string path = "C:\\pellaro-tests\\report.json";
    const Report report = ReportToFile(program, path);
    EXPECT_TRUE(report.valid) << test::FileText(path);
    // Exit code 1: at least one entry is unknown.
    EXPECT_EQ(report.code, 1u) << "unknown entries";
    for (const auto& value : odd) {
        const test::JsonObject* row = RowNamed(report, value.name);
        ASSERT_NE(row, nullptr) << value.name;
        EXPECT_EQ(row->at("command").text, value.command);
        EXPECT_EQ(row->at("location").text, "HKCU:Run");
        EXPECT_EQ(row->at("kind").text, "registry");
        EXPECT_EQ(row->at("policy"), (test::JsonValue{false, "false"}));
    }
    EXPECT_EQ(RowNamed(report, "PT Report\ttab")->at("state").text, "unknown");
    EXPECT_EQ(Stop(running), 0u) << "still running, untouched";

    // Not running (which would remove it): a black-listed entry.
    ASSERT_TRUE(WriteTextFile(test::DataFolder() + "black.lst",
                              "HKCU:Run\tPT Report back\\slash\tC:\\dir\\b.exe "
                              "\\\\server\\share\r\n"));
    // The copy has been stopped, so the black-listed value stays in the Run key and is only
    // reported.
    const Report piped = ReportToPipe(program);
    EXPECT_TRUE(piped.valid);
    EXPECT_EQ(piped.code, 1u);
    // The standard-output report must hold as many rows as the file report.
    ASSERT_EQ(piped.rows.size(), report.rows.size()) << "standard output: the same entries";
    EXPECT_EQ(RowNamed(piped, "PT Report back\\slash")->at("state").text, "black");

    // Every entry white-listed: nothing unknown is left.
    std::vector<std::string> lines;
    // A white list is rebuilt from every reported row, so that no entry is left unknown.
    for (const test::JsonObject& row : report.rows) {
        lines.push_back(
            EntryToLine({row.at("location").text, row.at("name").text, row.at("command").text}));
    }
    ASSERT_TRUE(WriteTextFile(test::DataFolder() + "white.lst", ListText(lines)));
    DeleteFileW(Widen(test::DataFolder() + "black.lst").c_str());
    const Report known = ReportToFile(program, path);
    // Exit code 0 once nothing is unknown.
    EXPECT_EQ(known.code, 0u) << test::FileText(path);
    EXPECT_EQ(RowNamed(known, "PT Report\ttab")->at("state").text, "white");

    // Exit code 2 when the file cannot be created in a missing folder, and also when "/report" is
    // given no file name.
    EXPECT_EQ(ReportToFile(program, "C:\\pellaro-tests\\no such folder\\r.json").code, 2u);
    EXPECT_EQ(WaitForExit(Launch(program.Path(), {"/report"}), 30000), 2u) << "no file named";
    DeleteFileW(Widen(path).c_str());
    DeleteFileW(Widen(test::DataFolder() + "white.lst").c_str());
}
