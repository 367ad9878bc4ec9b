// A program version as four numbers, Major.Minor.Release.Build: parsed from
// text of any quality, printed, packed into the two words VH and VL of the
// update query, and compared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellaro {

class TRivuVersion {
public:
    TRivuVersion() = default;
    static TRivuVersion CreateFromText(std::string_view text);
    static TRivuVersion CreateFromHL(uint32_t vh, uint32_t vl);

    // Replaces all four parts: missing parts are 0, everything after the
    // third dot is the fourth piece, a piece that is not a whole number is
    // 0, and a part above 65535 is 0.
    void SetText(std::string_view text);
    std::string AsText() const;
    uint32_t VH() const;
    uint32_t VL() const;
    std::string VHText() const { return std::to_string(VH()); }
    std::string VLText() const { return std::to_string(VL()); }
    bool IsSet() const;
    // Set, and no part below 0: what a server's reply must be to count as
    // an answer ("-1" packs into huge words and would look newer).
    bool IsVersion() const;
    bool IsNewerThan(const TRivuVersion& other) const;
    // False for what is no version (see IsVersion).
    bool IsNewerThanHL(uint32_t vh, uint32_t vl) const;

    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Release = 0;
    int32_t Build = 0;
};

// Not empty, and a version whose parts add up to more than 0.
bool IsVersionText(std::string_view text);

// One piece of version text as a signed 32-bit number: optional leading
// blanks, an optional sign, then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; 0 for anything else or on overflow.
int32_t VersionPieceValue(std::string_view piece);

}  // namespace pellaro
