#include "actions/Export.h"

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

// Appends a code point as UTF-16 LE; broken UTF-8 becomes U+FFFD.
void AppendUtf16Le(std::string& out, char32_t code) {
    const auto unit = [&out](char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    if (code < 0x10000) {
        unit(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        unit(static_cast<char16_t>(0xD800 + (code >> 10)));
        unit(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

void AppendUtf8AsUtf16Le(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no
        // characters either.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                (code < 0xD800 || code > 0xDFFF);
        AppendUtf16Le(out, valid ? code : 0xFFFD);
        i += valid ? static_cast<size_t>(length) : 1;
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
