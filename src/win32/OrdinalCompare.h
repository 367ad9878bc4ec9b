// Which texts are the same entry: equal unit for unit once letters of any
// case are folded, as Windows itself compares names. No locale takes part:
// a locale ignores characters such as the soft hyphen (U+00AD) or the
// zero-width joiner, and "up<U+00AD>d.exe" is another file than "upd.exe".
#pragma once

#include "app/U_ZaltUtils.h"

namespace pellaro {

class OrdinalTextComparer : public TextComparer {
public:
    bool SameText(std::string_view a, std::string_view b) const override;
    // The text in the system's upper case, unit for unit: equal keys are
    // what SameText compares.
    std::string IdentityKey(std::string_view text) const override;
};

}  // namespace pellaro
