// What the benchmarks that drive the real exe share: the user's Run key,
// and the processor time of another process under Wine.
#pragma once

#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "win32/FileIo.h"
#include "win32/WideText.h"

namespace pellaro::driver {

inline constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

inline void SetRunValue(const std::wstring& name, const std::wstring& data) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

inline void DeleteRunValue(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, name.c_str());
        RegCloseKey(key);
    }
}

inline bool RunValueExists(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool exists =
        RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}

namespace detail {

// The time its threads ran, in nanoseconds, from each thread's "schedstat"
// (the first field); -1 where the kernel keeps none.
inline double ThreadsRunSeconds(const std::string& pid) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Widen("Z:\\proc\\" + pid + "\\task\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    double nanoseconds = 0;
    bool any = false;
    do {
        const std::string tid = Narrow(found.cFileName);
        if (tid.empty() || tid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string schedstat;
        if (!ReadFileBytes("Z:\\proc\\" + pid + "\\task\\" + tid + "\\schedstat", schedstat, 256) ||
            schedstat.empty() || !std::isdigit(static_cast<unsigned char>(schedstat[0]))) {
            continue;
        }
        nanoseconds += std::stod(schedstat);
        any = true;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return any ? nanoseconds / 1e9 : -1;
}

// utime and stime from "stat", in ticks of 1/100 s.
inline double TicksSeconds(const std::string& pid) {
    std::string stat;
    ReadFileBytes("Z:\\proc\\" + pid + "\\stat", stat, 4096);
    // The fields after the command's closing parenthesis: state is the
    // 3rd field, utime the 14th and stime the 15th.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    for (size_t at = close + 2; at < stat.size();) {
        const size_t space = stat.find(' ', at);
        fields.push_back(stat.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    if (fields.size() < 13) return -1;
    return (std::stod(fields[11]) + std::stod(fields[12])) / 100.0;
}

}  // namespace detail

// Wine reports no CPU time for another process, so the Unix side is asked:
// the process whose command line names the program, from /proc: the sum of
// its threads' run times to the nanosecond (a tick of 1/100 s is 0.017 %
// of a core over a minute, about the whole idle cost), or its ticks where
// the kernel keeps no such sum. -1 when it is not found. Threads that
// ended are not counted: an idle process starts none.
inline double UnixCpuSeconds(const std::string& programPart) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    double seconds = -1;
    do {
        const std::string pid = Narrow(found.cFileName);
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string commandLine;
        ReadFileBytes("Z:\\proc\\" + pid + "\\cmdline", commandLine, 4096);
        if (commandLine.find(programPart) == std::string::npos) continue;
        seconds = detail::ThreadsRunSeconds(pid);
        if (seconds < 0) seconds = detail::TicksSeconds(pid);
        if (seconds >= 0) break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return seconds;
}

}  // namespace pellaro::driver
