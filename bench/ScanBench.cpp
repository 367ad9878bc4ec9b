// Under Wine: the cost of a scan against the bare enumeration of the same
// locations, at 50 and at 10,000 entries with 10,000-line white and black
// lists. Prints the ratio scan / enumeration.
//
// (a) enumeration: RegEnumValueW over the six keys, FindFirstFileW over the
//     two Startup folders, and one shortcut load per ".lnk";
// (b) ScanEntries of the real main window, in its steady state (every
//     2000 ms), and a first scan in which every entry is new and goes
//     through the list look-ups.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PellaroExe.h"
#include "TaskFile.h"
#include "TrustRoot.h"
#include "app/Settings_win.h"
#include "app/U_MainDlg.h"
#include "app/U_ZaltUtils_win.h"
#include "lists/ListFile.h"
#include "actions/FileUtils_win.h"
#include "monitor/EntryKinds_win.h"
#include "monitor/EntryListView_win.h"
#include "monitor/LocationKey_win.h"
#include "monitor/StartupApproval_win.h"
#include "monitor/PloFct.h"
#include "monitor/StartupReader_win.h"
#include "monitor/TaskReader_win.h"
#include "win32/FileIo.h"
#include "win32/OrdinalCompare.h"
#include "win32/Registry.h"
#include "win32/WideText.h"
#include "monitor/WatchedLocations_win.h"

using namespace pellaro;

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kPrefix[] = "PB ";

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

template <typename Work>
double TimeMs(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Some row's program is still being checked.
bool StillChecking(TMainDlg& dlg) {
    for (int row = 0; row < dlg.EntryList().RowCount(); ++row) {
        if (dlg.EntryList().FactsTexts(row)[0] == "Checking...") return true;
    }
    return false;
}

// Closes the window and runs what its closing posted.
void CloseAndPump(TMainDlg& dlg) {
    SendMessageW(dlg.Handle(), WM_CLOSE, 0, 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool SaveShortcut(const std::string& lnk, const std::string& target) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    link->SetPath(Widen(target).c_str());
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    const bool saved = file && SUCCEEDED(file->Save(Widen(lnk).c_str(), TRUE));
    if (file) file->Release();
    link->Release();
    return saved;
}

// The benchmark's entries: nine in ten as Run values, the rest as files in
// the user's Startup folder, half of them shortcuts.
struct Data {
    std::vector<std::wstring> values;
    std::vector<std::string> files;
    std::string folder = GetSpecialFolderPath(KnownFolder::kStartupUser) + "\\PB data";

    explicit Data(int entries) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr);
        const int fileCount = entries / 10;
        for (int i = 0; i < entries - fileCount; ++i) {
            values.push_back(Widen(kPrefix + std::to_string(i)));
            const std::wstring data =
                L"\"C:\\Program Files\\Vendor " + std::to_wstring(i) + L"\\app.exe\" /background";
            RegSetValueExW(key, values.back().c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
        CreateDirectoryW(Widen(folder).c_str(), nullptr);
        for (int i = 0; i < fileCount; ++i) {
            const std::string base = folder + "\\tool " + std::to_string(i);
            if (i % 2 == 0) {
                files.push_back(base + ".lnk");
                SaveShortcut(files.back(), "C:\\windows\\notepad.exe");
            } else {
                files.push_back(base + ".bat");
                WriteFileAtomically(files.back(), "@echo off");
            }
        }
    }
    ~Data() {
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
        for (const std::wstring& value : values) RegDeleteValueW(key, value.c_str());
        RegCloseKey(key);
        for (const std::string& file : files) DeleteFileW(Widen(file).c_str());
        RemoveDirectoryW(Widen(folder).c_str());
    }
};

void EnumerateFolder(const std::wstring& folder, int& found) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            EnumerateFolder(folder + L"\\" + name, found);
        } else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".lnk") == 0) {
            IShellLinkW* link = nullptr;
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link));
            IPersistFile* file = nullptr;
            link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
            file->Load((folder + L"\\" + name).c_str(), STGM_READ);
            wchar_t target[1024];
            link->GetPath(target, 1024, nullptr, SLGP_UNCPRIORITY);
            file->Release();
            link->Release();
            ++found;
        } else {
            ++found;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// (a): the platform calls alone, no entry lines, no policy.
int BareEnumeration() {
    int found = 0;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.kind == LocationKind::kFolder) {
            EnumerateFolder(Widen(GetSpecialFolderPath(location.folder)), found);
            continue;
        }
        HKEY key = nullptr;
        const HKEY root =
            location.root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        if (RegOpenKeyExW(root, Widen(location.keyPath).c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                          &key) != ERROR_SUCCESS) {
            continue;
        }
        wchar_t name[16384];
        BYTE data[8192];
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = 16384;
            DWORD dataSize = sizeof data;
            DWORD type = 0;
            if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize) !=
                ERROR_SUCCESS) {
                break;
            }
            ++found;
        }
        RegCloseKey(key);
    }
    return found;
}

// The next window starts as after earlier runs (no first run's settings
// dialog waits) but with no snapshot of them (its first scan asks nothing).
void ForgetEarlierRuns() {
    RecordProgramPath(kAppTitle, ProgramPath());
    DeleteFileW(Widen(GetDataFolder(ProgramPath(), kAppTitle) + kSnapshotFile).c_str());
}

// Services of the prefix for the benchmark's lifetime, automatic unless
// told, named from `first` on.
struct Services {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    std::vector<SC_HANDLE> made;
    explicit Services(int count, DWORD start = SERVICE_AUTO_START, int first = 0) {
        for (int i = first; manager && i < first + count; ++i) {
            const std::wstring name = L"PB Service " + std::to_wstring(i);
            const std::wstring path = L"C:\\pb\\service" + std::to_wstring(i) + L".exe";
            if (SC_HANDLE old = OpenServiceW(manager, name.c_str(), DELETE)) {
                DeleteService(old);
                CloseServiceHandle(old);
            }
            if (SC_HANDLE service =
                    CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                   SERVICE_WIN32_OWN_PROCESS, start, SERVICE_ERROR_IGNORE,
                                   path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)) {
                made.push_back(service);
            }
        }
    }
    ~Services() {
        for (SC_HANDLE service : made) {
            DeleteService(service);
            CloseServiceHandle(service);
        }
        if (manager) CloseServiceHandle(manager);
    }
};

// 300 task files in a folder of their own below the Tasks folder, known to
// the user: the steady poll reads them again only after a change.
struct TaskFiles {
    std::string folder = SystemFolder() + "\\Tasks\\PB";
    explicit TaskFiles(int count) {
        {
            FsRedirectionOff off;
            CreateDirectoryW(Widen(folder).c_str(), nullptr);
        }
        for (int i = 0; i < count; ++i) {
            WriteTaskFile("\\PB\\Task " + std::to_string(i),
                          LogonTaskXml("C:\\pb\\task" + std::to_string(i) + ".exe"));
        }
    }
    ~TaskFiles() {
        FsRedirectionOff off;
        DeleteFolderFiles(folder, "*");
        RemoveDirectoryW(Widen(folder).c_str());
    }
};

// The steady poll at 50 entries, then again while `withMore` keeps more
// entries in place (known to the user, so nothing is asked): they must cost
// little, since what they come from is read again only after a change.
void SteadyWith(const char* what,
                const std::function<void(TMainDlg&, const std::function<void()>&)>& withMore) {
    const Data data(50);
    ForgetEarlierRuns();
    TMainDlg dlg({ProgramPath(), {}, L"PellaroBench.More"});
    dlg.Create(GetModuleHandleW(nullptr));
    dlg.AppEvtActivate();
    const auto steady = [&] {
        std::vector<double> times;
        for (int round = 0; round < 41; ++round)
            times.push_back(TimeMs([&] { dlg.ScanEntries(); }));
        return Median(times);
    };
    const double without = steady();
    double with = 0;
    withMore(dlg, [&] {
        dlg.ScanEntries();  // the first scan after they came reads them
        with = steady();
    });
    std::printf("steady scan at 50 entries: %8.2f ms, with %s more %8.2f ms, ratio %.2f\n", without,
                what, with, with / without);
    CloseAndPump(dlg);
}

// 1,000 Run values whose programs are signed files of 1 MB (hard links to
// one file, each checked on its own path; scripts/bench.sh makes them): the
// time until every one is verified, the steady scan while the checks run
// against after them, and a second rebuild of the rows, which the cache
// answers.
void WhoMadeThem() {
    const std::string signedFolder = "C:\\pellaro-bench\\signed\\";
    constexpr int kPrograms = 1000;
    if (!WideFileExists(signedFolder + "many\\p999.exe") ||
        !test::TrustRootCertificate(signedFolder + "root.der")) {
        std::printf("who made them: no signed programs (scripts/bench.sh makes them)\n");
        return;
    }
    RegKey run =
        CreateKey(HKEY_CURRENT_USER,
                  std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), KEY_SET_VALUE);
    const auto name = [](int i) { return L"PB Signed " + std::to_wstring(i); };
    for (int i = 0; i < kPrograms; ++i) {
        WriteStringValue(run.get(), name(i), signedFolder + "many\\p" + std::to_string(i) + ".exe");
    }
    ForgetEarlierRuns();
    TMainDlg dlg({ProgramPath(), {}, L"PellaroBench.WhoMade"});
    dlg.Create(GetModuleHandleW(nullptr));
    const auto pump = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    };
    const auto start = std::chrono::steady_clock::now();
    dlg.AppEvtActivate();  // the first scan lists them all and asks for each check
    // Polls while checking and after it alike, each followed by the
    // window's messages and a pause (a tenth of the poll's interval, for
    // more figures): a poll waits for a check under way to end, and no
    // check starts during its scan.
    const auto timedScan = [&] {
        const int before = dlg.ScanCount();
        dlg.PollScan();
        for (int i = 0; i < 2000 && dlg.ScanCount() == before; ++i) {
            pump();
            Sleep(1);
        }
        pump();
        Sleep(200);
        return dlg.LastScanMs();
    };
    std::vector<double> during;
    // Every row's program is checked, the machine's own entries' too.
    while ((dlg.ProgramChecksDone() < kPrograms || StillChecking(dlg)) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(300)) {
        during.push_back(timedScan());
    }
    const double allVerified =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const size_t checks = dlg.ProgramChecksDone();
    std::vector<double> after;
    for (int round = 0; round < 21; ++round) after.push_back(timedScan());
    // One value more (known to the user: no warning waits): the rows are
    // rebuilt and every row asks again.
    dlg.WhiteList()->Add("HKCU:Run\tPB Signed extra\t" + signedFolder + "many\\p0.exe");
    WriteStringValue(run.get(), L"PB Signed extra", signedFolder + "many\\p0.exe");
    dlg.ScanEntries();
    Sleep(500);
    pump();
    std::printf(
        "who made them: %d signed 1 MB programs verified in %.0f ms (%zu checks); steady "
        "scan %.2f ms while checking, %.2f ms after (ratio %.2f); a rebuild of the rows "
        "checked %zu files again\n",
        kPrograms, allVerified, checks, Median(during), Median(after),
        Median(during) / Median(after), dlg.ProgramChecksDone() - checks);
    SendMessageW(dlg.Handle(), WM_CLOSE, 0, 0);
    pump();
    for (int i = 0; i < kPrograms; ++i) DeleteValue(run.get(), name(i));
    DeleteValue(run.get(), L"PB Signed extra");
}

double CpuSeconds(const FILETIME& kernel, const FILETIME& user) {
    return static_cast<double>(FileTimeNumber(kernel) + FileTimeNumber(user)) / 1e7;
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return CpuSeconds(kernel, user);
}

// A storm: 1,000 Run values written and deleted as fast as a program can
// for 10 s, then 100 of them written to stay, while the window runs with
// change notifications (unknown entries allowed by policy, so that nothing
// waits for an answer). How many scans, at most how many in one second,
// the processor time of the window's side (the process's less the
// writer's), and whether the state after is right: every value that
// remains is known, and was judged after its last write.
void Storm() {
    constexpr int kValues = 1000;
    constexpr int kRemaining = 100;
    const std::string policyKey = "SOFTWARE\\Policies\\Dunmere\\Pellaro";
    {
        RegKey policy = CreateKey(HKEY_CURRENT_USER, policyKey, KEY_SET_VALUE);
        WriteStringValue(policy.get(), L"UnknownEntries", "allow");
    }
    ForgetEarlierRuns();
    TMainDlg dlg({ProgramPath(), {}, L"PellaroBench.Storm"});
    dlg.Create(GetModuleHandleW(nullptr));
    dlg.AppEvtActivate();
    const auto pump = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    };
    const auto name = [](int i) { return L"NB Storm " + std::to_wstring(i); };
    const auto command = [](int i) { return "C:\\storm\\p" + std::to_string(i) + ".exe"; };
    pump();
    const int scansBefore = dlg.ScanCount();
    const double cpuBefore = ProcessCpuSeconds();
    std::atomic<bool> done = false;
    double writerCpu = 0;
    int rounds = 0;
    std::thread writer([&] {
        RegKey run = CreateKey(HKEY_CURRENT_USER,
                               std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                               KEY_SET_VALUE);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < kValues; ++i) WriteStringValue(run.get(), name(i), command(i));
            for (int i = 0; i < kValues; ++i) DeleteValue(run.get(), name(i));
            ++rounds;
        }
        for (int i = 0; i < kRemaining; ++i) WriteStringValue(run.get(), name(i), command(i));
        FILETIME created, exited, kernel, user;
        GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
        writerCpu = CpuSeconds(kernel, user);
        done = true;
    });
    int mostInASecond = 0;
    auto second = std::chrono::steady_clock::now();
    int scansAtSecond = dlg.ScanCount();
    const auto watch = [&] {
        pump();
        Sleep(1);
        if (std::chrono::steady_clock::now() - second >= std::chrono::seconds(1)) {
            mostInASecond = std::max(mostInASecond, dlg.ScanCount() - scansAtSecond);
            scansAtSecond = dlg.ScanCount();
            second = std::chrono::steady_clock::now();
        }
    };
    while (!done) watch();
    writer.join();
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < settle) watch();
    const int scans = dlg.ScanCount() - scansBefore;
    const double windowCpu = ProcessCpuSeconds() - cpuBefore - writerCpu;

    // Every value that remains is known now, once; each was judged (allowed)
    // after its last write.
    int known = 0, judged = 0;
    const auto& lines = dlg.Log()->Lines();
    for (int i = 0; i < kRemaining; ++i) {
        const std::string line = "HKCU:Run\t" + Narrow(name(i)) + "\t" + command(i);
        known += dlg.Snapshot()->FindEach({line, line})[1] == EntryLineList::npos &&
                 dlg.Snapshot()->Contains(line);
        judged += std::any_of(lines.begin(), lines.end(), [&](const std::string& logged) {
            return logged.ends_with("\tAllowed by policy : " + line);
        });
    }
    int stale = 0;
    for (const std::string& line : dlg.Snapshot()->Lines()) {
        const TSuEntry entry = LineToEntry(line);
        if (entry.Name.starts_with("NB Storm ") && std::stoi(entry.Name.substr(9)) >= kRemaining) {
            ++stale;
        }
    }
    std::printf(
        "storm: %d rounds of %d values written and deleted in 10 s, then %d kept: %d scans "
        "(at most %d in one second), the window's side used %.2f s of processor; after it %d "
        "of %d kept values known once, %d judged, %d deleted values still known\n",
        rounds, kValues, kRemaining, scans, mostInASecond, windowCpu, known, kRemaining, judged,
        stale);
    SendMessageW(dlg.Handle(), WM_CLOSE, 0, 0);
    pump();
    RegKey run =
        CreateKey(HKEY_CURRENT_USER,
                  std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), KEY_SET_VALUE);
    for (int i = 0; i < kRemaining; ++i) DeleteValue(run.get(), name(i));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Policies\\Dunmere");
}

// What a logon pays inside the program: the first scan after a start (read
// every location, judge against the last run's snapshot, fill the list)
// against the steady poll's full read of every location, once the checks
// of who made each program are over, plus the list's fill; and against the
// same read from nothing kept (its keys opened, the tasks and services read
// in full), as a first read makes it.
// An installed copy keeps its data folder, and with it the snapshot a
// start judges against (a portable copy's exit takes it).
void FirstScan() {
    const test::InstalledMark installed;
    for (const int entries : {50, 1000}) {
        const Data data(entries);
        const auto run = [] {
            auto dlg = std::make_unique<TMainDlg>(
                MainDlgOptions{ProgramPath(), {}, L"PellaroBench.FirstScan"});
            dlg->Create(GetModuleHandleW(nullptr));
            dlg->AppEvtActivate();
            return dlg;
        };
        ForgetEarlierRuns();   // a quiet first run: nothing of the data is asked about
        CloseAndPump(*run());  // the last run, whose snapshot the next start judges against
        std::vector<double> first, read, fresh, fill;
        for (int round = 0; round < 5; ++round) {
            auto dlg = run();
            first.push_back(dlg->LastScanMs() + dlg->LastFillMs());
            fill.push_back(dlg->LastFillMs());
            const auto start = std::chrono::steady_clock::now();
            MSG message;
            do {
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
                Sleep(10);
            } while (StillChecking(*dlg) &&
                     std::chrono::steady_clock::now() - start < std::chrono::seconds(30));
            read.push_back(TimeMs([] { ReadStartupLocations(nullptr, IsWow64()); }));
            // The same read as a first one makes it: opening each key itself,
            // the tasks and services read in full.
            ForgetWhatReadsKeep();
            fresh.push_back(TimeMs([] { ReadStartupLocations(nullptr, IsWow64()); }));
            CloseAndPump(*dlg);
        }
        std::printf(
            "first scan after a start, %4d entries: %8.2f ms (list fill %.2f ms) against a "
            "steady full read %8.2f ms plus the fill, ratio %.2f; against a full read from "
            "nothing kept %8.2f ms plus the fill, ratio %.2f\n",
            entries, Median(first), Median(fill), Median(read),
            Median(first) / (Median(read) + Median(fill)), Median(fresh),
            Median(first) / (Median(fresh) + Median(fill)));
    }
}

// A first read of the services and the tasks, which the steady poll reads
// again only after a change, at about the size of a Windows machine's:
// 200 automatic services beside 400 started on demand or disabled (Windows
// keeps its drivers there too), and 150 tasks. Each a median of 9 reads
// from nothing kept.
void ColdReads() {
    const Services automatic(200);
    const Services onDemand(300, SERVICE_DEMAND_START, 200);
    const Services disabled(100, SERVICE_DISABLED, 500);
    const TaskFiles tasks(150);
    for (const char* tag : {"Service", "Task"}) {
        const StartupLocation& location = *FindLocation(tag);
        std::vector<double> times;
        size_t count = 0;
        for (int round = 0; round < 9; ++round) {
            ForgetWhatReadsKeep();
            std::vector<std::string> lines;
            times.push_back(TimeMs(
                [&] { KindOf(location).Read(location, IsWow64(), nullptr, nullptr, lines); }));
            count = lines.size();
        }
        std::printf("a first read of the %-7s kind (%zu entries): %8.2f ms\n", tag, count,
                    Median(times));
    }
    // Once the services' keys are settled (a first read at a logon finds
    // them so): a first read, which signs them too, and the read after a
    // write deep below a service (Windows' activity moderator writes below
    // "bam" at every program's start), which asks their sign alone.
    Sleep(static_cast<DWORD>(kSettleTime / 10000) + 500);
    const StartupLocation& services = *FindLocation("Service");
    std::vector<double> settled, signed_;
    HKEY deep = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                    L"SYSTEM\\CurrentControlSet\\Services\\PB Service 0\\State\\Deep", 0, nullptr,
                    0, KEY_WRITE, nullptr, &deep, nullptr);
    Sleep(static_cast<DWORD>(kSettleTime / 10000) + 500);  // the new keys settle too
    const auto read = [&] {
        std::vector<std::string> lines;
        return TimeMs([&] { KindOf(services).Read(services, IsWow64(), nullptr, nullptr, lines); });
    };
    DWORD tick = 0;
    const auto write = [&] {
        ++tick;
        RegSetValueExW(deep, L"program.exe", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&tick),
                       sizeof tick);
    };
    for (int round = 0; round < 9; ++round) {
        ForgetWhatReadsKeep();
        settled.push_back(read());
        write();
        read();  // in full, signed
        write();
        signed_.push_back(read());
    }
    RegCloseKey(deep);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\PB Service 0\\State");
    std::printf(
        "a first read of settled services: %8.2f ms; after a write deep below one, their "
        "sign alone: %8.2f ms\n",
        Median(settled), Median(signed_));
    // A user who may not list the Tasks folder has no sign of the task
    // files and no watch of them: every poll reads the tasks through the
    // Task Scheduler again (their definitions parsed only when changed).
    constexpr unsigned kPollMs = 2000;
    TaskReader reader;
    reader.ReadAll(nullptr, nullptr);
    std::vector<double> times;
    size_t count = 0;
    for (int round = 0; round < 9; ++round) {
        times.push_back(TimeMs([&] { count = reader.ReadAll(nullptr, nullptr).size(); }));
    }
    std::printf(
        "a poll's read of the tasks without their files' sign (%zu tasks): %8.2f ms, "
        "%.2f %% of a core at a poll every %u ms\n",
        count, Median(times), Median(times) * 100.0 / kPollMs, kPollMs);
}

// The publisher and description cells of 1,000 rows refreshed as the checks
// of who made each program end: 60 refreshes, each bringing 15 publishers of
// six makers (the window refreshes at most four times a second).
void FactsRefresh() {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                                  600, nullptr, nullptr, nullptr, nullptr);
    HWND handle = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                                  880, 560, parent, nullptr, nullptr, nullptr);
    AddEntryColumns(handle, 100, true);
    EntryListView list;
    list.Attach(handle);
    std::map<std::string, std::string> publishers;
    list.SetFactsSource([&](const TSuEntry& entry) {
        ProgramFacts facts;
        if (const auto publisher = publishers.find(entry.Name); publisher != publishers.end()) {
            facts.signature = Signature::kVerified;
            facts.publisher = publisher->second;
            facts.description = "Updater";
        }
        return facts;
    });
    std::vector<TSuEntry> rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back({"HKCU:Run", "PB Row " + std::to_string(i), "C:\\pb\\x.exe"});
    }
    list.Rebuild(rows);
    const char* makers[] = {"Microsoft Corporation",           "Google LLC",  "Adobe Inc.", "Valve",
                            "Zoom Video Communications, Inc.", "Dropbox, Inc"};
    std::vector<double> times;
    for (int turn = 0; turn < 60; ++turn) {
        for (int i = 0; i < 15; ++i) {
            publishers["PB Row " + std::to_string(turn * 15 + i)] = makers[(turn * 7 + i) % 6];
        }
        times.push_back(TimeMs([&] { list.RefreshFacts(); }));
    }
    double total = 0;
    for (const double time : times) total += time;
    std::printf("facts of 1,000 rows refreshed 60 times: median %.2f ms, all %.1f ms\n",
                Median(times), total);
    DestroyWindow(parent);
}

// Where a quiet poll's time goes at 50 entries: each location's sign (what
// the poll asks before it reads anything) as a median over 41 rounds, once
// every change has settled, the read of each location that gives no sign,
// and the whole steady scan.
void QuietPoll() {
    const Data data(50);
    ForgetEarlierRuns();
    TMainDlg dlg({ProgramPath(), {}, L"PellaroBench.Poll"});
    dlg.Create(GetModuleHandleW(nullptr));
    dlg.AppEvtActivate();
    Sleep(5000);  // every change settled: the signs can tell
    dlg.ScanEntries();
    std::vector<double> scans;
    std::map<std::string, std::vector<double>> signs, reads, approvals;
    for (int round = 0; round < 41; ++round) {
        scans.push_back(TimeMs([&] { dlg.ScanEntries(); }));
        FILETIME now = {};
        GetSystemTimeAsFileTime(&now);
        const uint64_t settledBefore = FileTimeNumber(now) - 4ull * 10000000;
        for (const StartupLocation& location : StartupLocations()) {
            std::optional<std::string> sign;
            signs[location.tag].push_back(
                TimeMs([&] { sign = KindOf(location).Sign(location, true, settledBefore); }));
            if (const std::optional<ApprovalPlace> place = ApprovalPlaceOf(location.tag)) {
                approvals[location.tag].push_back(TimeMs([&] {
                    KeySign({RootKey(place->root), place->keyPath, NativeView(true)}, false,
                            settledBefore);
                }));
            }
            if (sign) continue;
            reads[location.tag].push_back(TimeMs([&] {
                std::vector<std::string> lines;
                KindOf(location).Read(location, true, nullptr, nullptr, lines);
            }));
        }
    }
    double sum = 0;
    for (const auto& [tag, times] : approvals) {
        const double median = Median(times);
        sum += median;
        if (median >= 0.02) std::printf("approval key of %-21s %7.3f ms\n", tag.c_str(), median);
    }
    for (const auto& [tag, times] : reads) {
        std::printf("no sign, read of %-20s %7.3f ms\n", tag.c_str(), Median(times));
    }
    for (const auto& [tag, times] : signs) {
        const double median = Median(times);
        sum += median;
        if (median >= 0.02) std::printf("sign of %-28s %7.3f ms\n", tag.c_str(), median);
    }
    std::printf(
        "signs of %zu locations and their approval keys: %7.3f ms; the steady scan: %7.3f ms\n",
        signs.size(), sum, Median(scans));
    CloseAndPump(dlg);
}

std::vector<std::string> ListLines(const char* kind, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(std::string("HKCU:Run\t") + kind + std::to_string(i) +
                        "\t\"C:\\Program Files\\Other " + std::to_string(i) + "\\x.exe\"");
    }
    return lines;
}

}  // namespace

// "signed" as the argument measures the checks of who made the programs
// alone, "first" the first scan after a start alone, "cold" the first
// reads of services and tasks alone, "refresh" the refresh of the list's
// publishers alone, "poll" where a quiet poll's time goes,
// "storm" the storm alone.
int wmain(int argc, wchar_t** argv) {
    CoInitialize(nullptr);
    const struct {
        const wchar_t* name;
        void (*measure)();
    } alone[] = {{L"signed", WhoMadeThem}, {L"first", FirstScan}, {L"refresh", FactsRefresh},
                 {L"cold", ColdReads},     {L"poll", QuietPoll},  {L"storm", Storm}};
    for (const auto& [name, measure] : alone) {
        if (argc > 1 && std::wstring(argv[1]) == name) {
            measure();
            CoUninitialize();
            return 0;
        }
    }
    // Rounds alternate between the three measures, so that Wine's caches and
    // the machine's load treat them alike; each figure is a median.
    const int rounds[] = {41, 7};
    int run = 0;
    for (const int entries : {50, 10000}) {
        const Data data(entries);
        ForgetEarlierRuns();
        TMainDlg dlg({ProgramPath(), {}, L"PellaroBench.Main"});
        dlg.Create(GetModuleHandleW(nullptr));
        dlg.AppEvtActivate();
        for (const std::string& line : ListLines("White ", 10000)) dlg.WhiteList()->Add(line);
        for (const std::string& line : ListLines("Black ", 10000)) dlg.BlackList()->Add(line);

        // A first scan: every entry new, each looked up in both lists.
        OrdinalTextComparer comparer;
        EntryLineList snapshot(comparer);
        class NoEffects : public ScanEffects {
            void RemoveEntry(const TSuEntry&, bool, RemovalReason) override {}
            void ShowWarning(const TSuEntry&) override {}
            void ShowWarnings(const std::vector<TSuEntry>&) override {}
        } effects;
        std::vector<double> bare, steady, first;
        for (int round = 0; round < rounds[run]; ++round) {
            bare.push_back(TimeMs([] { BareEnumeration(); }));
            steady.push_back(TimeMs([&] { dlg.ScanEntries(); }));
            first.push_back(TimeMs([&] {
                snapshot.Clear();
                ApplyScan(snapshot, ReadStartupLocations(nullptr, true), *dlg.WhiteList(),
                          *dlg.BlackList(), ProgramPath(), true, nullptr, effects);
            }));
        }
        const double a = Median(bare);
        const double b = Median(steady);
        const double c = Median(first);
        std::printf(
            "%5d entries (%zu lines): enumeration %8.2f ms | ScanEntries steady %8.2f ms, "
            "ratio %.2f | first scan with list look-ups %8.2f ms, ratio %.2f\n",
            entries, dlg.Snapshot()->Count(), a, b, b / a, c, c / a);
        CloseAndPump(dlg);
        ++run;
    }
    SteadyWith("300 automatic services", [](TMainDlg& dlg, const std::function<void()>& measure) {
        const Services services(300);
        for (int i = 0; i < 300; ++i) {
            dlg.WhiteList()->Add("Service\tPB Service " + std::to_string(i) + "\tC:\\pb\\service" +
                                 std::to_string(i) + ".exe");
        }
        measure();
    });
    WhoMadeThem();
    SteadyWith("300 scheduled tasks", [](TMainDlg& dlg, const std::function<void()>& measure) {
        const TaskFiles tasks(300);
        for (int i = 0; i < 300; ++i) {
            dlg.WhiteList()->Add("Task\t\\PB\\Task " + std::to_string(i) + "\tC:\\pb\\task" +
                                 std::to_string(i) + ".exe");
        }
        measure();
    });
    ColdReads();
    FactsRefresh();
    FirstScan();
    Storm();
    CoUninitialize();
    return 0;
}
