/*
 * Turns version text into four signed parts, one piece per dot through VersionPieceValue, and sets
 * any part above 65535 to 0. Major and Minor pack into VH and Release and Build into VL, each as
 * 16-bit halves. Versions compare part by part, or by packed words against a query's VH and VL.
 */
#include "update/U_Version.h"

#include <cstdio>

namespace pellaro {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Examples: " -12" gives -12, "0x1F" and "$1f" give 31, "12a", "-" and "$" give 0, and "xFFFFFFFF"
// gives -1. "2147483648" gives 0, while "-2147483648" gives the lowest 32-bit value.
int32_t VersionPieceValue(std::string_view piece) {
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    bool hex = false;
    if (piece.starts_with("0x") || piece.starts_with("0X")) {
        hex = true;
        piece.remove_prefix(2);
    } else if (piece.starts_with('$') || piece.starts_with('x') || piece.starts_with('X')) {
        hex = true;
        piece.remove_prefix(1);
    }
    if (piece.empty()) return 0;
    // Hexadecimal numbers fill all 32 bits (FFFFFFFF is -1); decimal ones
    // must fit a signed 32-bit number.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (const char c : piece) {
        const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) return 0;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Checking after each digit keeps the value small enough that the 64-bit arithmetic never
        // overflows.
        if (value > limit) return 0;
    }
    const auto bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

TRivuVersion TRivuVersion::CreateFromText(std::string_view text) {
    TRivuVersion version;
    version.SetText(text);
    return version;
}

// The inverse of VH and VL for parts from 0 to 65535: vh 65538 gives Major 1 and Minor 2.
TRivuVersion TRivuVersion::CreateFromHL(uint32_t vh, uint32_t vl) {
    TRivuVersion version;
    version.Major = static_cast<int32_t>(vh >> 16);
    version.Minor = static_cast<int32_t>(vh & 0xFFFF);
    version.Release = static_cast<int32_t>(vl >> 16);
    version.Build = static_cast<int32_t>(vl & 0xFFFF);
    return version;
}

void TRivuVersion::SetText(std::string_view source) {
    std::string text(source);
    size_t parts = text.empty() ? 0 : 1;
    for (const char c : text) parts += c == '.';
    while (parts < 4) {
        text += ".0";
        ++parts;
    }
    const size_t p1 = text.find('.');
    const size_t p2 = text.find('.', p1 + 1);
    const size_t p3 = text.find('.', p2 + 1);
    const std::string_view all(text);
    int32_t* fields[] = {&Major, &Minor, &Release, &Build};
    const std::string_view pieces[] = {all.substr(0, p1), all.substr(p1 + 1, p2 - p1 - 1),
                                       all.substr(p2 + 1, p3 - p2 - 1), all.substr(p3 + 1)};
    for (int i = 0; i < 4; ++i) {
        // Only values above 65535 are zeroed and negative ones are kept, so "1.-1" gives Minor -1.
        // A fourth piece "4.5" reads as 0, because its dot is not a digit.
        const int32_t value = VersionPieceValue(pieces[i]);
        *fields[i] = value > 65535 ? 0 : value;
    }
}

std::string TRivuVersion::AsText() const {
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(Major),
                  static_cast<int>(Minor), static_cast<int>(Release), static_cast<int>(Build));
    return text;
}

// Example: 1.2 gives VH 65538; a Major of -1 wraps to 4294901760.
uint32_t TRivuVersion::VH() const {
    return static_cast<uint32_t>(Major) * 65536u + static_cast<uint32_t>(Minor);
}

uint32_t TRivuVersion::VL() const {
    return static_cast<uint32_t>(Release) * 65536u + static_cast<uint32_t>(Build);
}

bool TRivuVersion::IsSet() const {
    const uint32_t sum = static_cast<uint32_t>(Major) + static_cast<uint32_t>(Minor) +
                         static_cast<uint32_t>(Release) + static_cast<uint32_t>(Build);
    return static_cast<int32_t>(sum) > 0;
}

bool TRivuVersion::IsVersion() const {
    return IsSet() && Major >= 0 && Minor >= 0 && Release >= 0 && Build >= 0;
}

// The first differing part decides, numerically: 1.10 is newer than 1.9, and equal versions are
// not newer.
bool TRivuVersion::IsNewerThan(const TRivuVersion& other) const {
    const int32_t mine[] = {Major, Minor, Release, Build};
    const int32_t theirs[] = {other.Major, other.Minor, other.Release, other.Build};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] != theirs[i]) return mine[i] > theirs[i];
    }
    return false;
}

bool TRivuVersion::IsNewerThanHL(uint32_t vh, uint32_t vl) const {
    if (!IsVersion()) return false;  // a negative part packs above every version
    if (VH() != vh) return VH() > vh;
    return VL() > vl;
}

// Empty text is refused before parsing; "0.0" parses but is not set.
bool IsVersionText(std::string_view text) {
    return !text.empty() && TRivuVersion::CreateFromText(text).IsSet();
}

}  // namespace pellaro
