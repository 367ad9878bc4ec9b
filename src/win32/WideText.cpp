/*
 * Converts text between the program's UTF-8, Windows' UTF-16 and the ANSI code page. Widen and
 * Narrow are hand-written loops so that unpaired surrogates survive a round trip. The ANSI
 * conversions pass through UTF-16 with the system's converters. EncodeTextFile picks ANSI only
 * when ToAnsiBytes reports every character exact, and DecodeTextFile goes by the leading
 * byte-order mark.
 */
#include "win32/WideText.h"

#include <windows.h>

#include <cstdint>

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

// A first call that writes nothing gives the length, then a second call fills a buffer of exactly
// that size; empty input returns before any call.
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
    // WC_NO_BEST_FIT_CHARS keeps a character with no exact ANSI form from becoming a look-alike,
    // so it takes the default character and counts as inexact.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr,
                        usedDefaultOut);
    // For UTF-8 usedDefault is never passed out and stays FALSE, so exact is always true there.
    if (exact) *exact = !usedDefault;
    return bytes;
}

}  // namespace

// UTF-8, where a lone surrogate (which Windows allows in names, and which
// UTF-8 proper cannot hold) is written as the three bytes of its code
// point: every UTF-16 text comes back unit for unit. Bytes that are not
// UTF-8 become U+FFFD each.
std::wstring Widen(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto [code, length] = Utf8CharAt(utf8, i, true);
        // A length of zero marks a byte that starts no sequence; only that byte is skipped, and
        // decoding resumes at the next one.
        if (length == 0) {
            wide += L'\xFFFD';
            ++i;
            continue;
        }
        // Above U+FFFF a surrogate pair is built: U+1F600 less 0x10000 is 0xF600, giving high
        // 0xD800+0x3D=0xD83D and low 0xDC00+0x200=0xDE00.
        if (code >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(code);
        }
        i += length;
    }
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    std::string utf8;
    utf8.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t code = static_cast<uint16_t>(wide[i]);
        // A high surrogate joins only a following low one; otherwise either half is written alone
        // as three bytes, which is what lets Widen restore it.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size()) {
            const uint32_t low = static_cast<uint16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

std::string ToAnsiBytes(std::string_view utf8, bool* exact) {
    return FromWide(CP_ACP, Widen(utf8), exact);
}

std::string FromAnsiBytes(std::string_view bytes) { return Narrow(ToWide(CP_ACP, bytes)); }

std::string EncodeTextFile(std::string_view utf8) {
    bool exact = false;
    std::string ansi = ToAnsiBytes(utf8, &exact);
    // When some character fell back, the original UTF-8 is written behind a byte-order mark
    // instead, so no character is lost.
    if (exact) return ansi;
    return "\xEF\xBB\xBF" + std::string(utf8);
}

std::string DecodeTextFile(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
        // Each two bytes, low byte first, form one unit; the halved size drops an odd trailing
        // byte.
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
