/*
 * Carries out the log's system calls on Win32: the local clock, the user's time separator, reading
 * and writing through the shared file helpers, moving a log aside, and opening a file through the
 * shell.
 */
#include "app/LogEnvironment_win.h"

#include <windows.h>

#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

namespace pellaro {

LocalTime WinLogEnvironment::Now() const {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::string WinLogEnvironment::TimeSeparator() const {
    wchar_t separator[8] = {};
    // The returned count includes the closing NUL, so 0 (failure) and 1 (empty text) both fall
    // back to a colon.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, 8) <= 1) return ":";
    return Narrow(separator);
}

bool WinLogEnvironment::WriteTextFile(const std::string& path, const std::string& text) {
    return pellaro::WriteTextFile(path, text);
}

EarlierLog WinLogEnvironment::ReadEarlierLog(const std::string& path, size_t maxBytes) {
    EarlierLog earlier;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        // A missing file or folder means there is no earlier log; any other failure marks it
        // unreadable.
        earlier.state = missing ? EarlierLog::State::kNone : EarlierLog::State::kUnreadable;
        return earlier;
    }
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The full 64-bit size is compared, so a 5000-byte file with maxBytes 4096 sets cut.
    earlier.cut = size > maxBytes;
    const bool read = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                      pellaro::ReadTextFile(path, earlier.text, maxBytes);
    earlier.state = read ? EarlierLog::State::kRead : EarlierLog::State::kUnreadable;
    return earlier;
}

bool WinLogEnvironment::KeepAside(const std::string& path, const std::string& asidePath) {
    return MoveFileExW(Widen(path).c_str(), Widen(asidePath).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void WinLogEnvironment::OpenWithShell(const std::string& path) { ShellRun(path); }

}  // namespace pellaro
