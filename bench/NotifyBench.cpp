// Under Wine, with the real Pellaro.exe: how soon a new entry raises the
// warning, with change notifications and with the 2000 ms poll alone
// (PELLARO_BENCH_POLL_ONLY), and what the program costs at rest.
//
// Latency: from RegSetValueExW on the user's Run key, and from creating a
// file in the user's Startup folder, to the warning window being visible.
// Idle: the process's CPU time over 60 s at 50, 1,000 and 10,000
// white-listed entries, against a window that only runs a 2000 ms timer.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "Driver.h"
#include "PellaroExe.h"
#include "ExeBenchSupport.h"
#include "TaskFile.h"
#include "actions/FileUtils_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

constexpr int kTrials = 20;
constexpr DWORD kIdleSeconds = 60;
constexpr char kWarning[] = "New entry detected !";

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

HWND VisibleWarning(DWORD processId) {
    HWND warning = FindTopWindow(kWarning, processId);
    return warning && IsWindowVisible(warning) ? warning : nullptr;
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    if (times.empty()) return;
    std::printf("%-44s median %7.1f ms, worst %7.1f ms (%zu trials)\n", what,
                times[times.size() / 2], times.back(), times.size());
}

// A file as a program drops one into the Startup folder: made, written
// and closed, with no flush to the disk (whose time is the file system's,
// not the notification's) and no temporary name (which would itself be an
// entry for a moment).
void WriteNewFile(const std::string& path, const std::string& text) {
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// One trial: make the entry, time until the warning shows, then "Remove".
double Trial(const Running& running, const std::function<void()>& make,
             const std::function<bool()>& gone) {
    const auto start = std::chrono::steady_clock::now();
    make();
    HWND warning = nullptr;
    const auto limit = start + std::chrono::seconds(10);
    while (!(warning = VisibleWarning(running.process.id)) &&
           std::chrono::steady_clock::now() < limit) {
        Sleep(1);
    }
    const double latency = Ms(std::chrono::steady_clock::now() - start);
    if (warning) {
        WaitUntil([&] { return ClickButton(warning, "Remove"); }, 5000);
        WaitUntil([&] { return !VisibleWarning(running.process.id); }, 5000);
    }
    WaitUntil(gone, 5000);
    return warning ? latency : -1;
}

void Latency(const test::ProgramCopy& program, bool notifications) {
    if (notifications) {
        SetEnvironmentVariableW(L"PELLARO_BENCH_POLL_ONLY", nullptr);
    } else {
        SetEnvironmentVariableW(L"PELLARO_BENCH_POLL_ONLY", L"1");
    }
    Running running = StartThroughFirstScan(program.Path());
    Sleep(1000);  // as the floor: start-up's checks and refreshes settle
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(50, 400);
    std::vector<double> registry, folder;
    const std::string startup = GetSpecialFolderPath(KnownFolder::kStartupUser);
    for (int i = 0; i < kTrials; ++i) {
        const std::wstring name = L"NB Value " + std::to_wstring(i);
        const double r = Trial(
            running, [&] { SetRunValue(name, L"C:\\nb\\value.exe"); },
            [&] { return !RunValueExists(name); });
        if (r >= 0) registry.push_back(r);
        DeleteRunValue(name);
        Sleep(pause(random));
        const std::string file = startup + "\\NB File " + std::to_string(i) + ".bat";
        const double f = Trial(
            running, [&] { WriteNewFile(file, "@echo off\r\n"); },
            [&] { return !WideFileExists(file); });
        if (f >= 0) folder.push_back(f);
        DeleteFileW(Widen(file).c_str());
        Sleep(pause(random));
    }
    Stop(running);
    SetEnvironmentVariableW(L"PELLARO_BENCH_POLL_ONLY", nullptr);
    const char* mode = notifications ? "notifications" : "poll only";
    Report((std::string("Run value -> warning, ") + mode).c_str(), registry);
    Report((std::string("Startup file -> warning, ") + mode).c_str(), folder);
    std::fflush(stdout);
}

// The floor: the same warning's template shown on the same notification by
// a program that does nothing else, for a Run value and for a Startup file.
void LatencyFloor(const test::ProgramCopy& program) {
    const std::string startup = GetSpecialFolderPath(KnownFolder::kStartupUser);
    for (const bool file : {false, true}) {
        std::vector<std::string> arguments{program.Path()};
        if (file) arguments.push_back(startup);
        Running floor{Launch(test::WindowsPathOf(PELLARO_WARNING_FLOOR_UNIX), arguments), nullptr};
        Sleep(1000);  // armed
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pause(50, 400);
        std::vector<double> times;
        for (int i = 0; i < kTrials; ++i) {
            const std::wstring name = L"NB Floor " + std::to_wstring(i);
            const std::string path = startup + "\\NB Floor " + std::to_string(i) + ".bat";
            const double r = Trial(
                floor,
                [&] {
                    if (file) {
                        WriteNewFile(path, "@echo off\r\n");
                    } else {
                        SetRunValue(name, L"C:\\nb\\value.exe");
                    }
                },
                [] { return true; });
            if (r >= 0) times.push_back(r);
            DeleteRunValue(name);
            DeleteFileW(Widen(path).c_str());
            Sleep(pause(random));
        }
        TerminateProcess(floor.process.handle.get(), 0);
        WaitForExit(floor.process, 5000);
        Report(file ? "Startup file -> warning, the floor" : "Run value -> warning, the floor",
               times);
        std::fflush(stdout);
    }
}

// The program's share of a core over kIdleSeconds, and the Wine server's
// over the same time (its work for every process of the prefix, at rest
// for the others).
struct IdleCost {
    double program = -1;
    double server = -1;
};

IdleCost IdlePercent(const std::string& programPart) {
    Sleep(5000);  // start-up and the first scans settle
    const double before = UnixCpuSeconds(programPart);
    const double serverBefore = UnixCpuSeconds("wineserver");
    Sleep(kIdleSeconds * 1000);
    const double after = UnixCpuSeconds(programPart);
    const double serverAfter = UnixCpuSeconds("wineserver");
    IdleCost cost;
    if (before >= 0 && after >= 0) cost.program = 100.0 * (after - before) / kIdleSeconds;
    if (serverBefore >= 0 && serverAfter >= 0) {
        cost.server = 100.0 * (serverAfter - serverBefore) / kIdleSeconds;
    }
    return cost;
}

void ReportIdle(const std::string& what, const IdleCost& cost) {
    std::printf("idle CPU, %-38s: %.3f %% of a core over %lu s (the Wine server: %.3f %%)\n",
                what.c_str(), cost.program, kIdleSeconds, cost.server);
    std::fflush(stdout);
}

// `entries` Run values the user knows (white-listed) for their lifetime.
class KnownRunValues {
public:
    KnownRunValues(const char* prefix, int entries) : prefix_(prefix), entries_(entries) {
        std::string whiteList;
        for (int i = 0; i < entries; ++i) {
            const std::string name = prefix_ + std::to_string(i);
            SetRunValue(Widen(name), L"C:\\nb\\known.exe");
            whiteList += "HKCU:Run\t" + name + "\tC:\\nb\\known.exe\r\n";
        }
        test::MakeDataFolder();
        WriteFileAtomically(test::DataFolder() + "white.lst", whiteList);
    }
    ~KnownRunValues() {
        for (int i = 0; i < entries_; ++i) DeleteRunValue(Widen(prefix_ + std::to_string(i)));
        DeleteFileW(Widen(test::DataFolder() + "white.lst").c_str());
    }
    KnownRunValues(const KnownRunValues&) = delete;
    KnownRunValues& operator=(const KnownRunValues&) = delete;

private:
    std::string prefix_;
    int entries_;
};

void Idle(const test::ProgramCopy& program, int entries, bool notifications) {
    SetEnvironmentVariableW(L"PELLARO_BENCH_POLL_ONLY", notifications ? nullptr : L"1");
    const KnownRunValues known("NB Idle ", entries);
    Running running = StartThroughFirstScan(program.Path());
    ReportIdle(
        std::to_string(entries) + " entries, " + (notifications ? "notifications" : "poll only"),
        IdlePercent("notify-bench\\Pellaro.exe"));
    Stop(running);
    SetEnvironmentVariableW(L"PELLARO_BENCH_POLL_ONLY", nullptr);
}

// The idle cost with the user's Startup folder holding 2,000 subfolders (one
// file in every tenth), as a program's own folder tree there can. The
// copy is portable: it starts with no snapshot, and its first scan asks
// nothing.
void IdleWithStartupTree(const test::ProgramCopy& program) {
    const std::string tree = GetSpecialFolderPath(KnownFolder::kStartupUser) + "\\NB Tree";
    CreateDirectoryW(Widen(tree).c_str(), nullptr);
    for (int i = 0; i < 2000; ++i) {
        const std::string folder = tree + "\\Folder " + std::to_string(i);
        CreateDirectoryW(Widen(folder).c_str(), nullptr);
        if (i % 10 == 0) WriteFileAtomically(folder + "\\note.txt", "known");
    }
    Running running = StartThroughFirstScan(program.Path());
    ReportIdle("a Startup folder of 2,000 subfolders", IdlePercent("notify-bench\\Pellaro.exe"));
    Stop(running);
    for (int i = 0; i < 2000; ++i) {
        const std::string folder = tree + "\\Folder " + std::to_string(i);
        DeleteFileW(Widen(folder + "\\note.txt").c_str());
        RemoveDirectoryW(Widen(folder).c_str());
    }
    RemoveDirectoryW(Widen(tree).c_str());
}

// The idle cost beside 800 services (200 starting by themselves) while a
// value deep below the Services key is written every second, as Windows'
// activity moderator writes below "bam" at every program's start and end.
// The keys are written straight into the registry, which is what the
// program reads.
void IdleWithServiceActivity(const test::ProgramCopy& program) {
    const std::wstring services = L"SYSTEM\\CurrentControlSet\\Services\\";
    const auto serviceKey = [&](int i) { return services + L"NB Service " + std::to_wstring(i); };
    for (int i = 0; i < 800; ++i) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, serviceKey(i).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr);
        const DWORD start = i < 200 ? SERVICE_AUTO_START : SERVICE_DEMAND_START;
        const DWORD type = SERVICE_WIN32_OWN_PROCESS;
        const std::wstring image = L"C:\\nb\\service" + std::to_wstring(i) + L".exe";
        RegSetValueExW(key, L"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&start), 4);
        RegSetValueExW(key, L"Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), 4);
        RegSetValueExW(key, L"ImagePath", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(image.c_str()),
                       static_cast<DWORD>((image.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    const std::wstring activity = services + L"NB Activity\\State\\UserSettings";
    HKEY deep = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, activity.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &deep,
                    nullptr);
    Running running = StartThroughFirstScan(program.Path());
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        for (DWORD tick = 0; !stop; ++tick, Sleep(1000)) {
            RegSetValueExW(deep, L"\\Device\\HarddiskVolume1\\program.exe", 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(&tick), sizeof tick);
        }
    });
    ReportIdle("800 services, a deep write every second", IdlePercent("notify-bench\\Pellaro.exe"));
    stop = true;
    writer.join();
    Stop(running);
    RegCloseKey(deep);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (services + L"NB Activity").c_str());
    for (int i = 0; i < 800; ++i) RegDeleteTreeW(HKEY_LOCAL_MACHINE, serviceKey(i).c_str());
}

// What a logon pays: from the start of the process to the end of its first
// scan, shown and in the tray (/minimized, as Windows starts it at logon),
// beside the do-nothing window's start to its window; 5 trials each. An
// installed copy, the one Windows starts at logon, judges against the
// snapshot its last run left; a portable copy takes its snapshot away at
// its exit, so each of its starts is a first run's.
void Logon(const test::ProgramCopy& program, int entries) {
    const KnownRunValues known("NB Logon ", entries);
    const auto startToFirstScan = [&](bool minimized, std::vector<double>& times) {
        const auto start = std::chrono::steady_clock::now();
        Running running{Launch(program.Path(), minimized ? std::vector<std::string>{"/minimized"}
                                                         : std::vector<std::string>{}),
                        nullptr};
        running.window = WaitForFirstScan(running.process.id);
        if (running.window) times.push_back(Ms(std::chrono::steady_clock::now() - start));
        Stop(running);
    };
    std::vector<double> shown, tray, portableShown, portableTray, floor;
    {
        const test::InstalledMark installed;
        std::vector<double> lastRun;
        startToFirstScan(false, lastRun);  // leaves the snapshot the next start judges against
        for (int trial = 0; trial < 5; ++trial) {
            startToFirstScan(false, shown);
            startToFirstScan(true, tray);
            const auto start = std::chrono::steady_clock::now();
            Process window = Launch(test::WindowsPathOf(PELLARO_IDLE_WINDOW_UNIX), {});
            if (WaitForTopWindow("pellaro_idle_window", 10000, window.id)) {
                floor.push_back(Ms(std::chrono::steady_clock::now() - start));
            }
            TerminateProcess(window.handle.get(), 0);
            WaitForExit(window, 5000);
        }
    }
    for (int trial = 0; trial < 5; ++trial) {
        startToFirstScan(false, portableShown);
        startToFirstScan(true, portableTray);
    }
    const std::string size = std::to_string(entries) + " entries";
    Report(("start to first scan, " + size + ", shown").c_str(), shown);
    Report(("start to first scan, " + size + ", /minimized").c_str(), tray);
    Report(("portable, " + size + ", shown").c_str(), portableShown);
    Report(("portable, " + size + ", /minimized").c_str(), portableTray);
    Report("start to window, the do-nothing window", floor);
    std::fflush(stdout);
}

}  // namespace

// A new automatic service, made through the service manager, to its
// warning; "Remove" disables it.
void ServiceLatency(const test::ProgramCopy& program) {
    Running running = StartThroughFirstScan(program.Path());
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    std::vector<double> times;
    for (int i = 0; manager && i < kTrials; ++i) {
        const std::wstring name = L"NB Service " + std::to_wstring(i);
        SC_HANDLE service = nullptr;
        const double latency = Trial(
            running,
            [&] {
                service = CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                         SERVICE_ERROR_IGNORE, L"C:\\nb\\service.exe", nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
            },
            [&] {
                QUERY_SERVICE_CONFIGW* config = nullptr;
                DWORD needed = 0;
                QueryServiceConfigW(service, nullptr, 0, &needed);
                std::vector<BYTE> buffer(needed);
                config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
                return service && QueryServiceConfigW(service, config, needed, &needed) &&
                       config->dwStartType == SERVICE_DISABLED;
            });
        if (latency >= 0) times.push_back(latency);
        if (service) {
            DeleteService(service);
            CloseServiceHandle(service);
        }
    }
    if (manager) CloseServiceHandle(manager);
    Stop(running);
    Report("New service -> warning, notifications", times);
    std::fflush(stdout);
}

// A new task file in a task folder below the root, to its warning;
// "Remove" disables it. Each is deleted through the Task Scheduler after.
void TaskLatency(const test::ProgramCopy& program) {
    const ComScope com;
    {
        FsRedirectionOff off;
        CreateDirectoryW(Widen(TasksFolder() + "\\NB").c_str(), nullptr);
    }
    Running running = StartThroughFirstScan(program.Path());
    const TaskService scheduler;
    std::vector<double> times;
    for (int i = 0; SUCCEEDED(scheduler.Status()) && i < kTrials; ++i) {
        const std::string path = "\\NB\\Task " + std::to_string(i);
        const double latency = Trial(
            running, [&] { WriteTaskFile(path, LogonTaskXml("C:\\nb\\task.exe")); },
            [&] {
                ComPtr<ITaskFolder> folder;
                ComPtr<IRegisteredTask> task;
                VARIANT_BOOL enabled = VARIANT_TRUE;
                return SUCCEEDED(scheduler.Find(path, folder, task)) &&
                       SUCCEEDED(task->get_Enabled(&enabled)) && enabled == VARIANT_FALSE;
            });
        if (latency >= 0) times.push_back(latency);
        ComPtr<ITaskFolder> folder;
        ComPtr<IRegisteredTask> task;
        if (SUCCEEDED(scheduler.Find(path, folder, task))) {
            folder->DeleteTask(Bstr(TaskName(path)).get(), 0);
        }
        Sleep(200);
    }
    Stop(running);
    FsRedirectionOff off;
    DeleteFolderFiles(TasksFolder() + "\\NB", "*");
    RemoveDirectoryW(Widen(TasksFolder() + "\\NB").c_str());
    Report("New task -> warning, notifications", times);
    std::fflush(stdout);
}

// "idle" as the argument measures the idle cost alone, "tree" that with a
// Startup folder of 2,000 subfolders alone, "activity" that beside 800
// services while one is written deep below them, "service" and "task" the
// latency of a new service or task alone, "latency" that of a new Run value
// and Startup file alone, "logon" the start alone.
int wmain(int argc, wchar_t** argv) {
    const bool idleOnly = argc > 1 && std::wstring(argv[1]) == L"idle";
    test::ProgramCopy program("notify-bench", true);
    if (argc > 1 && std::wstring(argv[1]) == L"service") {
        ServiceLatency(program);
        return 0;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"task") {
        TaskLatency(program);
        return 0;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"latency") {
        Latency(program, true);
        LatencyFloor(program);
        Latency(program, false);
        return 0;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"tree") {
        IdleWithStartupTree(program);
        return 0;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"activity") {
        IdleWithServiceActivity(program);
        return 0;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"logon") {
        for (const int entries : {50, 1000}) Logon(program, entries);
        return 0;
    }
    DeleteFileW(Widen(test::DataFolder() + "white.lst").c_str());
    DeleteFileW(Widen(test::DataFolder() + "black.lst").c_str());
    if (!idleOnly) {
        Latency(program, true);
        LatencyFloor(program);
        Latency(program, false);
        ServiceLatency(program);
        TaskLatency(program);
        for (const int entries : {50, 1000}) Logon(program, entries);
    }
    for (const int entries : {50, 1000, 10000}) Idle(program, entries, true);
    IdleWithStartupTree(program);
    IdleWithServiceActivity(program);
    Idle(program, 50, false);
    Process floor = Launch(test::WindowsPathOf(PELLARO_IDLE_WINDOW_UNIX), {});
    ReportIdle("a window with a 2000 ms timer", IdlePercent("pellaro_idle_window.exe"));
    TerminateProcess(floor.handle.get(), 0);
    return 0;
}
