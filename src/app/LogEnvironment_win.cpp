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
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, 8) <= 1) return ":";
    return Narrow(separator);
}

bool WinLogEnvironment::WriteTextFile(const std::string& path, const std::string& text) {
    return pellaro::WriteTextFile(path, text);
}

void WinLogEnvironment::OpenWithShell(const std::string& path) { ShellRun(path); }

}  // namespace pellaro
