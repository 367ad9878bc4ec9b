#include "win32/WideText.h"

#include <windows.h>

namespace pellaro {

namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide, bool* exact) {
    if (exact) *exact = true;
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // The UTF-8 code page refuses the "default character used" flag.
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr,
                        usedDefaultOut);
    if (exact) *exact = !usedDefault;
    return bytes;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::string Narrow(std::wstring_view wide) { return FromWide(CP_UTF8, wide, nullptr); }

std::string ToAnsiBytes(std::string_view utf8, bool* exact) {
    return FromWide(CP_ACP, Widen(utf8), exact);
}

std::string FromAnsiBytes(std::string_view bytes) { return Narrow(ToWide(CP_ACP, bytes)); }

std::string EncodeTextFile(std::string_view utf8) {
    bool exact = false;
    std::string ansi = ToAnsiBytes(utf8, &exact);
    if (exact) return ansi;
    return "\xEF\xBB\xBF" + std::string(utf8);
}

std::string DecodeTextFile(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
        std::wstring wide(bytes.size() / 2, L'\0');
        for (size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
        return Narrow(wide);
    }
    return FromAnsiBytes(bytes);
}

}  // namespace pellaro
