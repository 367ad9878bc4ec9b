/*
 * Turns a Win32 error code into the system's message text, trimmed of trailing line breaks, blanks
 * and full stops. Win32Error's message is built as the caller's label, a colon, then that text.
 */
#include "win32/SystemError.h"

#include "win32/WideText.h"

namespace pellaro {

std::string SystemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A zero length means no text was had for the code; the empty result falls through to the
    // numbered fallback below.
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) return "System error " + std::to_string(code);
    return Narrow(text);
}

Win32Error::Win32Error(const std::string& what, DWORD code)
    : std::runtime_error(what + ": " + SystemErrorText(code)), code_(code) {}

}  // namespace pellaro
