#include "win32/OrdinalCompare.h"

#include <windows.h>

#include "win32/WideText.h"

namespace pellaro {

bool OrdinalTextComparer::SameText(std::string_view a, std::string_view b) const {
    return a == b || IdentityKey(a) == IdentityKey(b);
}

// The invariant locale's upper case is Windows' own table, the one that
// file and registry names are folded with; it maps unit for unit.
std::string OrdinalTextComparer::IdentityKey(std::string_view text) const {
    std::wstring wide = Widen(text);
    if (!wide.empty()) {
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                      static_cast<int>(wide.size()), wide.data(), static_cast<int>(wide.size()),
                      nullptr, nullptr, 0);
    }
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

}  // namespace pellaro
