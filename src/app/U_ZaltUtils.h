// Text routines and the pure system-fact rules shared by every part of the
// program. Text is UTF-8; comparisons "without case" fold the ASCII letters
// A to Z only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pellaro {

bool ContainsText(std::string_view part, std::string_view text);
bool StartsText(std::string_view text, std::string_view prefix);
bool EndsText(std::string_view text, std::string_view suffix);
bool StartsStr(std::string_view text, std::string_view prefix);
bool SameTextAscii(std::string_view a, std::string_view b);
// SameTextAscii against each choice.
bool SameTextAsAny(std::string_view text, std::initializer_list<const char*> choices);
std::string StripPrefix(std::string_view text, std::string_view prefix);
std::string StripSuffix(std::string_view text, std::string_view suffix);
// Counts characters (code points), so a multi-byte character is never cut.
std::string LeftText(std::string_view text, int count);
// The character that starts at text[at] and how many bytes it takes; a
// byte that starts none (a broken, overlong or too large form) gives
// length 0. With `surrogates`, the three bytes of a lone surrogate are a
// character too: names keep them that way (see Narrow).
struct Utf8Char {
    char32_t code = 0;
    size_t length = 0;
};
Utf8Char Utf8CharAt(std::string_view text, size_t at, bool surrogates);
std::string RightText(std::string_view text, int count);
std::string TextBefore(std::string_view text, std::string_view part);
std::string TextAfter(std::string_view text, std::string_view part);
int FieldCount(std::string_view text, std::string_view delimiters);
std::string GetField(std::string_view text, int index, std::string_view delimiters);
// Trailing words that are web addresses go, with the blanks before them,
// while another word is left; text without one comes back as it was.
std::string StripTrailingUrls(std::string_view text);
std::string_view StripTrailingUrlsView(std::string_view text);
// Without the bytes up to blank (space and control characters) at its ends.
std::string_view TrimBlanksView(std::string_view text);
std::string FileNameWithoutExt(std::string_view path);
// The file name's extension from its last ".", dot included; empty without.
std::string FileExtension(std::string_view path);
std::string TrimBlanks(std::string_view text);
// Every occurrence of `from` (case-sensitive) replaced by `to`.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to);
// TAB, CR, LF, ESC and NUL written as ESC followed by 't', 'r', 'n', 'e'
// or '0', so that a text fits one field of one line; and back. ESC before any other
// character stays as it is.
std::string EscapeSeparators(std::string_view text);
std::string UnescapeSeparators(std::string_view text);
int MaxInt(int a, int b);
const char* YesNo(bool value);
// The decimal number the text holds, or the fallback when it holds none.
int ToIntDef(std::string_view text, int fallback);

// Percent-encodes bytes: letters, digits, "-", "." and "_" stay, a blank
// becomes "%20", every other byte "%" and two upper-case hex digits.
std::string UrlEncode(std::string_view bytes);

// What the system reports about its version; WindowsVersionText turns it
// into the text of the start-up log.
struct WindowsVersionFacts {
    bool versionExOk = false;  // GetVersionEx answered
    int platformId = 0;        // 1: Windows 9x, 2: NT
    int major = 0;             // from GetVersionEx (used for the 9x family)
    int minor = 0;
    std::string servicePack;     // GetVersionEx's service-pack text
    bool workstationOk = false;  // NetWkstaGetInfo answered (NT family)
    int workstationMajor = 0;
    int workstationMinor = 0;
    std::string buildNumber;  // "CurrentBuildNumber", empty when unreadable
};
std::string WindowsVersionText(const WindowsVersionFacts& facts);

// Which texts are equal without regard to case: Windows' own case table
// decides, so the portable core asks through this interface.
class TextComparer {
public:
    virtual ~TextComparer() = default;
    virtual bool SameText(std::string_view a, std::string_view b) const = 0;
    // A key with which equal texts always agree: SameText(a, b) implies
    // IdentityKey(a) == IdentityKey(b). Indexes use it to find candidates;
    // SameText has the last word.
    virtual std::string IdentityKey(std::string_view text) const = 0;
};

// Folds the ASCII letters only; for tests and for texts that are ASCII by
// construction.
class AsciiTextComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override;
    std::string IdentityKey(std::string_view text) const override;
};

}  // namespace pellaro
