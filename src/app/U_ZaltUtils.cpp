/*
 * Compares ASCII text without regard to case, walks UTF-8 code points, splits fields and file
 * names, escapes the separators used in list lines, parses integers, encodes URLs and composes the
 * Windows version text. Every function is stateless and takes string_view, returning either a new
 * string or a view into its input. Case folding covers A–Z only, so bytes of multi-byte characters
 * must match exactly.
 */
#include "app/U_ZaltUtils.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace pellaro {

namespace {

// Bytes at or above 0x80 pass through unchanged, so "É" and "é" compare as different.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

// A continuation byte has the bit pattern 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the code point number `count`, clamped to the text.
size_t OffsetOfCodePoint(std::string_view text, int count) {
    // Each step skips one lead byte and then its continuation bytes. For "aéb" (61 C3 A9 62), a
    // count of 2 gives offset 3.
    size_t offset = 0;
    for (int seen = 0; offset < text.size() && seen < count; ++seen) {
        ++offset;
        while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
    }
    return offset;
}

}  // namespace

Utf8Char Utf8CharAt(std::string_view text, size_t at, bool surrogates) {
    // The caller must pass at < text.size(). A lead byte that is a continuation byte, or 0xF8 and
    // above, gets length 0 and yields the empty Utf8Char.
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    bool valid = length > 0 && at + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        valid = IsContinuationByte(text[at + k]);
        // Worked example: "é" is C3 A9, so the lead gives 3, and (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    // These minimums reject overlong forms; for example, C0 80 decodes to 0, which is below 0x80,
    // so it is invalid.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
            (surrogates || code < 0xD800 || code > 0xDFFF);
    return valid ? Utf8Char{code, length} : Utf8Char{};
}

bool SameTextAscii(std::string_view a, std::string_view b) { return EqualFolded(a, b); }

bool SameTextAsAny(std::string_view text, std::initializer_list<const char*> choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const char* choice) { return EqualFolded(text, choice); });
}

bool AsciiTextComparer::SameText(std::string_view a, std::string_view b) const {
    return EqualFolded(a, b);
}

std::string AsciiTextComparer::IdentityKey(std::string_view text) const {
    std::string key(text);
    for (char& c : key) c = FoldAscii(c);
    return key;
}

bool ContainsText(std::string_view part, std::string_view text) {
    // An empty `part` is found in any text, empty text included, because the first zero-length
    // slice matches.
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualFolded(text.substr(i, part.size()), part)) return true;
    }
    return false;
}

bool StartsText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualFolded(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualFolded(text.substr(text.size() - suffix.size()), suffix);
}

// Unlike StartsText, this comparison is case-sensitive.
bool StartsStr(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::string StripPrefix(std::string_view text, std::string_view prefix) {
    return std::string(StartsText(text, prefix) ? text.substr(prefix.size()) : text);
}

std::string StripSuffix(std::string_view text, std::string_view suffix) {
    return std::string(EndsText(text, suffix) ? text.substr(0, text.size() - suffix.size()) : text);
}

std::string LeftText(std::string_view text, int count) {
    // A negative count gives empty text; a count beyond the text gives all of it.
    return std::string(text.substr(0, OffsetOfCodePoint(text, std::max(count, 0))));
}

// Walks back from the end, so bytes that begin no character (a stray
// continuation byte at the start) are never counted as one.
std::string RightText(std::string_view text, int count) {
    size_t offset = text.size();
    // For "aéb" with count 2, the loop counts 'b', skips A9, counts C3, and returns "éb".
    for (int seen = 0; offset > 0 && seen < count;) {
        if (!IsContinuationByte(text[--offset])) ++seen;
    }
    return std::string(text.substr(offset));
}

std::string TextBefore(std::string_view text, std::string_view part) {
    const size_t at = text.find(part);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string TextAfter(std::string_view text, std::string_view part) {
    const size_t at = text.find(part);
    return std::string(at == std::string_view::npos ? text : text.substr(at + part.size()));
}

int FieldCount(std::string_view text, std::string_view delimiters) {
    // The count is delimiters plus one, so "a,,b" has 3 fields and "," has 2; empty text has none.
    if (text.empty()) return 0;
    return 1 + static_cast<int>(std::count_if(text.begin(), text.end(), [&](char c) {
               return delimiters.find(c) != std::string_view::npos;
           }));
}

std::string GetField(std::string_view text, int index, std::string_view delimiters) {
    // In "a,,b", index 1 gives "" and index 2 gives "b". An index past the last field also gives
    // "". The last field runs to the end.
    if (index < 0) return {};
    size_t start = 0;
    for (int field = 0; field < index; ++field) {
        const size_t next = text.find_first_of(delimiters, start);
        if (next == std::string_view::npos) return {};
        start = next + 1;
    }
    const size_t end = text.find_first_of(delimiters, start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string_view TrimBlanksView(std::string_view text) {
    // Every control byte counts as blank as well as space; bytes from 0x80 up do not, thanks to
    // the unsigned cast.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Each step drops the word it looked at, so the walk is linear and needs no
// stack however many addresses there are.
std::string_view StripTrailingUrlsView(std::string_view text) {
    for (;;) {
        const size_t space = text.rfind(' ');
        if (space == std::string_view::npos) return text;
        const std::string_view last = text.substr(space + 1);
        if (!StartsText(last, "http://") && !StartsText(last, "https://")) return text;
        text = TrimBlanksView(text.substr(0, space));
    }
}

std::string StripTrailingUrls(std::string_view text) {
    return std::string(StripTrailingUrlsView(text));
}

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string FileNameWithoutExt(std::string_view path) {
    // ':' also ends the folder part, so "C:name.txt" gives "name". A name with no dot keeps its
    // whole text here, while FileExtension returns "" for it.
    const size_t slash = path.find_last_of("\\/:");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string FileExtension(std::string_view path) {
    const size_t slash = path.find_last_of("\\/:");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // The extension keeps its dot; ".ini" gives ".ini" here and "" from FileNameWithoutExt.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position without advancing, so the text is returned as
    // it is.
    if (from.empty()) return std::string(text);
    std::string result;
    for (size_t i = 0; i < text.size();) {
        // Matches are replaced left to right without overlap: "aaa" with "aa" → "b" gives "ba".
        if (text.substr(i, from.size()) == from) {
            result += to;
            i += from.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

int MaxInt(int a, int b) { return a > b ? a : b; }

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

namespace {

constexpr char kEscape = '\x1B';
// A NUL too: a registry value's name may hold one, and a line of a list
// file must carry it whole.
constexpr std::string_view kEscaped{"\t\r\n\x1B\0", 5};  // and their letters, in order:
constexpr std::string_view kLetters = "trne0";

}  // namespace

// ESC is the escape because no text a person types holds it: texts without
// these five characters, which is every line and value stored so far, stay
// byte for byte.
std::string EscapeSeparators(std::string_view field) {
    // Text without any special character is returned unchanged, with no scan to rebuild it.
    if (field.find_first_of(kEscaped) == std::string_view::npos) return std::string(field);
    std::string out;
    out.reserve(field.size() + 8);
    for (const char c : field) {
        const size_t special = kEscaped.find(c);
        if (special == std::string_view::npos) {
            out += c;
        } else {
            // A tab becomes ESC 't', and ESC itself becomes ESC 'e', so every escape is
            // reversible.
            out += kEscape;
            out += kLetters[special];
        }
    }
    return out;
}

std::string UnescapeSeparators(std::string_view field) {
    if (field.find(kEscape) == std::string_view::npos) return std::string(field);
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // An ESC at the end, or one followed by a letter not in kLetters, is copied as it is.
        const size_t letter = field[i] == kEscape && i + 1 < field.size()
                                  ? kLetters.find(field[i + 1])
                                  : kLetters.npos;
        if (letter == std::string_view::npos) {
            out += field[i];
        } else {
            out += kEscaped[letter];
            ++i;
        }
    }
    return out;
}

int ToIntDef(std::string_view text, int fallback) {
    std::string_view digits = text;
    // from_chars accepts '-' but not '+', so one '+' is dropped by hand; "+-5" still falls back.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return fallback;  // a sign after a sign
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Any stray character gives the fallback: " 5", "5x", an empty text, or a value outside int's
    // range.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return fallback;
    }
    return value;
}

std::string UrlEncode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only letters, digits, '-', '.' and '_' pass unchanged. A space becomes "%20", and any
        // other byte becomes uppercase hex, so "/" becomes "%2F".
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_') {
            out += ch;
        } else if (b == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

namespace {

std::string MajorMinor(int major, int minor) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%d", major, minor);
    return buffer;
}

std::string Windows9xText(const WindowsVersionFacts& f) {
    const std::string base = MajorMinor(f.major, f.minor);
    // Any pair of 4.x versions not listed is reported with " (Unknown)".
    if (f.major == 4 && f.minor == 0) return base + " (95)";
    if (f.major == 4 && f.minor == 10) {
        // A second character 'A' in the service pack text selects the 98SE label.
        const bool secondEdition = f.servicePack.size() > 1 && f.servicePack[1] == 'A';
        return base + (secondEdition ? " (98SE)" : " (98)");
    }
    if (f.major == 4 && f.minor == 90) return base + " (ME)";
    return base + " (Unknown)";
}

std::string WindowsNtText(const WindowsVersionFacts& f) {
    // The NT text uses the workstation version fields, not the ones from the general version
    // query.
    if (!f.workstationOk) return "Unknown";
    const int major = f.workstationMajor;
    const int minor = f.workstationMinor;
    if (major == 10 && minor == 0) {
        const int build = ToIntDef(f.buildNumber, 0);
        // Build "22631" gives "11.0.22631 (Windows11)". A non-numeric build parses as 0 and gives
        // "10.0.0 (Windows10)".
        return build >= 20000 ? "11.0." + std::to_string(build) + " (Windows11)"
                              : "10.0." + std::to_string(build) + " (Windows10)";
    }
    struct Name {
        int major, minor;
        const char* text;
    };
    static const Name kNames[] = {{5, 0, " (Windows 2000)"}, {5, 1, " (Windows XP)"},
                                  {6, 0, " (Vista)"},        {6, 1, " (Seven)"},
                                  {6, 2, " (Windows8)"},     {6, 3, " (Windows8.1)"}};
    for (const Name& name : kNames) {
        if (name.major == major && name.minor == minor) return MajorMinor(major, minor) + name.text;
    }
    // A pair missing from the table is reported as a bare "major.minor".
    return MajorMinor(major, minor);
}

}  // namespace

std::string WindowsVersionText(const WindowsVersionFacts& facts) {
    if (!facts.versionExOk) return "Unknown";
    // Platform id 1 selects the 9x texts and 2 selects the NT texts; any other id, or a failed
    // query, gives "Unknown".
    if (facts.platformId == 1) return Windows9xText(facts);
    if (facts.platformId == 2) return WindowsNtText(facts);
    return "Unknown";
}

}  // namespace pellaro
