/*
 * Turns startup entries into export bytes and into the text of the search and run commands.
 * ExportBytes writes a byte order mark, then hands each piece of UTF-8 text to
 * AppendUtf8AsUtf16Le, which decodes one code point at a time for AppendUtf16Le. The search
 * address and menu caption both start from SearchText, so they name the same text.
 */
#include "actions/Export.h"

#include <algorithm>

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

// Appends a code point as UTF-16 LE.
void AppendUtf16Le(std::string& out, char32_t code) {
    const auto unit = [&out](char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    if (code < 0x10000) {
        unit(static_cast<char16_t>(code));
    } else {
        // Above U+FFFF a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D then
        // 0xDE00.
        code -= 0x10000;
        unit(static_cast<char16_t>(0xD800 + (code >> 10)));
        unit(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

// Broken UTF-8, and the form of a lone surrogate, become U+FFFD.
void AppendUtf8AsUtf16Le(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Char next = Utf8CharAt(text, i, false);
        AppendUtf16Le(out, next.length > 0 ? next.code : 0xFFFD);
        // A length of 0 marks a broken sequence; stepping one byte still moves on, so each bad
        // byte gives one U+FFFD.
        i += std::max<size_t>(next.length, 1);
    }
}

}  // namespace

std::string ExportBytes(const std::vector<TSuEntry>& rows, std::string_view separator,
                        const std::vector<std::vector<std::string>>& extras) {
    std::string bytes = "\xFF\xFE";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) AppendUtf8AsUtf16Le(bytes, "\r\n");
        const TSuEntry& row = rows[i];
        AppendUtf8AsUtf16Le(bytes, row.Location + std::string(separator) + row.Name +
                                       std::string(separator) + row.Command);
        // Rows past the end of extras get only their three fields.
        if (i < extras.size()) {
            for (const std::string& field : extras[i]) {
                AppendUtf8AsUtf16Le(bytes, std::string(separator) + field);
            }
        }
    }
    return bytes;
}

std::string SearchText(std::string_view name) { return StripSuffix(name, ".lnk"); }

std::string SearchAddress(std::string_view name) {
    return kSearchAddress + UrlEncode(SearchText(name));
}

SearchItem SearchMenuItem(std::string_view name) {
    const std::string text = SearchText(name);
    return {"Search " + text, !text.empty()};
}

std::string RunLogText(const TSuEntry& entry) {
    return "Running : " + entry.Name + " [" + entry.Command + "]";
}

}  // namespace pellaro
