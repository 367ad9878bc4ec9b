// Under Wine, with the real Pellaro.exe: what a program costs Pellaro when
// it writes its black-listed Run value back as fast as it can, for 30 s.
// Reported: the rewrites, Pellaro's processor time, the log lines about the
// value, and the journal's size after the first removal and at the end;
// once with an empty journal and once with about 15 MB of older records.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Driver.h"
#include "ExeBenchSupport.h"
#include "PellaroExe.h"
#include "actions/RemovalJournal.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

constexpr int kFightSeconds = 30;
constexpr wchar_t kFighter[] = L"FB Fighter";
constexpr wchar_t kFighterCommand[] = L"C:\\fb\\fighter.exe";

long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Older removals of other values, each with a long command: a journal that
// a rewrite at every removal would make expensive.
void WriteLargeJournal(const std::string& path) {
    JournalText journal;
    for (int i = 0; i < 300; ++i) {
        RemovalRecord record;
        record.time = "2026-01-01 00:00:00";
        record.location = "HKCU:Run";
        record.name = "FB Old " + std::to_string(i);
        record.type = kStringType;
        record.command = "C:\\fb\\old.exe " + std::string(8000, 'x');
        const std::wstring wide = Widen(record.command);
        record.data.assign(reinterpret_cast<const char*>(wide.c_str()),
                           (wide.size() + 1) * sizeof(wchar_t));
        journal.records.push_back(std::move(record));
    }
    WriteFileAtomically(path, JournalToText(journal));
}

size_t LogLinesAbout(const std::string& logText, const std::string& name) {
    size_t lines = 0;
    for (size_t start = 0; start < logText.size();) {
        const size_t end = std::min(logText.find('\n', start), logText.size());
        if (logText.substr(start, end - start).find(name) != std::string::npos) ++lines;
        start = end + 1;
    }
    return lines;
}

void Fight(const test::ProgramCopy& program, bool largeJournal) {
    const std::string journal = test::DataFolder() + kJournalFileName;
    const std::string log = test::DataFolder() + "Pellaro.log";
    DeleteRunValue(kFighter);
    DeleteFileW(Widen(journal).c_str());
    DeleteFileW(Widen(log).c_str());
    if (largeJournal) WriteLargeJournal(journal);
    Running running = StartThroughFirstScan(program.Path());
    if (!running.window) {
        std::printf("fight: Pellaro did not start\n");
        return;
    }

    SetRunValue(kFighter, kFighterCommand);
    WaitUntil([] { return !RunValueExists(kFighter); }, 10000);
    const long long journalAfterFirst = FileSize(journal);
    const double cpuBefore = UnixCpuSeconds("fight-bench\\Pellaro.exe");
    long long rewrites = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kFightSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!RunValueExists(kFighter)) {
            SetRunValue(kFighter, kFighterCommand);
            ++rewrites;
        }
    }
    const double cpuAfter = UnixCpuSeconds("fight-bench\\Pellaro.exe");
    const long long journalAtEnd = FileSize(journal);
    Stop(running);
    DeleteRunValue(kFighter);

    std::printf(
        "fight, %s journal: %lld rewrites in %d s, Pellaro %.1f %% of a core, %zu log lines"
        " about it, journal %lld -> %lld bytes\n",
        largeJournal ? "15 MB" : "empty", rewrites, kFightSeconds,
        100.0 * (cpuAfter - cpuBefore) / kFightSeconds,
        LogLinesAbout(test::FileText(log), "FB Fighter"), journalAfterFirst, journalAtEnd);
    std::fflush(stdout);
}

}  // namespace

int wmain() {
    test::InstalledMark installed;  // the lists, journal and log stay after each run
    test::ProgramCopy program("fight-bench", false);
    test::MakeDataFolder();
    const std::string blackList = test::DataFolder() + "black.lst";
    WriteFileAtomically(blackList, "HKCU:Run\tFB Fighter\tC:\\fb\\fighter.exe\r\n");
    Fight(program, false);
    Fight(program, true);
    for (const std::string& file : {blackList, test::DataFolder() + kJournalFileName}) {
        DeleteFileW(Widen(file).c_str());
    }
    return 0;
}
