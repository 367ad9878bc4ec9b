/*
 * Runs the report without a window. It loads the white and black lists from the data folder,
 * applies the administrator policy, reads every startup location and judges each entry that has a
 * command, then writes the lines to a file or to standard output. The exit code is
 * ReportExitCode's, or kReportFailed when there is no target, a list cannot be read or the write
 * fails.
 */
#include "app/Report_win.h"

#include <windows.h>
#include <objbase.h>

#include "actions/FileUtils_win.h"
#include "app/AdminPolicy_win.h"
#include "app/AppInfo.h"
#include "app/Report.h"
#include "app/U_ZaltUtils_win.h"
#include "lists/ListFile.h"
#include "monitor/StartupApproval.h"
#include "monitor/WatchedLocations_win.h"
#include "win32/FileIo.h"
#include "win32/OrdinalCompare.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

namespace {

// A list file that is there but cannot be read fails the report: its
// entries would show as unknown.
bool LoadList(const std::string& path, EntryLineList& list) {
    // A missing list file counts as an empty list, not as a failure.
    if (!WideFileExists(path)) return true;
    std::string text;
    if (!ReadTextFile(path, text)) return false;
    for (std::string& line : ParseListText(text)) list.Add(std::move(line));
    return true;
}

bool WriteAll(HANDLE output, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        DWORD wrote = 0;
        // Written in pieces of at most 1 MiB. A write that reports zero bytes ends the loop as a
        // failure instead of looping forever.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 20));
        if (!WriteFile(output, text.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return true;
}

}  // namespace

int RunReport(const std::string& programPath, const std::string& target) {
    if (target.empty()) return kReportFailed;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const OrdinalTextComparer comparer;
    EntryLineList whiteList(comparer), blackList(comparer);
    const std::string dataFolder = GetDataFolder(programPath, kAppTitle);
    if (!LoadList(dataFolder + kWhiteListFile, whiteList) ||
        !LoadList(dataFolder + kBlackListFile, blackList)) {
        // COM is released only when its start succeeded, on this early return as on the normal
        // path.
        if (SUCCEEDED(com)) CoUninitialize();
        return kReportFailed;
    }
    ListPolicy policy(comparer);
    ReadAdminPolicy(nullptr).ApplyTo(policy);

    std::vector<ReportRow> rows;
    for (std::string line : ReadStartupLocations(nullptr, IsWow64())) {
        ReportRow row;
        row.disabled = IsDisabledLine(line);
        // A disabled line is judged and reported in its enabled form, as the entry it would be
        // when switched on.
        if (row.disabled) line = EnabledLineOf(line);
        row.entry = LineToEntry(line);
        if (row.entry.Command.empty()) continue;  // nothing starts
        row.kind = ReportKindOf(row.entry.Location);
        row.judged = JudgeByLists(line, comparer.IdentityKey(line), whiteList, blackList, &policy);
        row.ownEntry = IsOwnEntryStrict(row.entry, programPath);
        rows.push_back(std::move(row));
    }
    // COM is released once every location has been read, before any output is written.
    if (SUCCEEDED(com)) CoUninitialize();

    const std::string text = ReportText(rows);
    bool written = false;
    if (target == "-") {
        const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        written = output && output != INVALID_HANDLE_VALUE && WriteAll(output, text);
    } else {
        written = WriteFileAtomically(target, text);
    }
    // A failed write gives kReportFailed even when every entry is known.
    return written ? ReportExitCode(rows) : kReportFailed;
}

}  // namespace pellaro
