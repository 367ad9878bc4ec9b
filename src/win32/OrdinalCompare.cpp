#include "win32/OrdinalCompare.h"

#include <windows.h>

#include "win32/WideText.h"

namespace pellaro {

bool OrdinalTextComparer::SameText(std::string_view a, std::string_view b) const {
    return a == b || IdentityKey(a) == IdentityKey(b);
}

// The invariant locale's upper case is Windows' own table, the one that
// file and registry names are folded with; it maps unit for unit. That
// table has no case for surrogates, and a lone one may come back as U+FFFD:
// surrogates keep their own units, so such a name stays apart from the
// name with U+FFFD in its place.
std::string OrdinalTextComparer::IdentityKey(std::string_view text) const {
    std::wstring key = Widen(text);
    if (!key.empty()) {
        std::wstring upper(key.size(), L'\0');
        const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(),
                                         static_cast<int>(key.size()), upper.data(),
                                         static_cast<int>(upper.size()), nullptr, nullptr, 0);
        if (length == static_cast<int>(key.size())) {
            for (size_t i = 0; i < key.size(); ++i) {
                if (key[i] < 0xD800 || key[i] > 0xDFFF) key[i] = upper[i];
            }
        }
    }
    return std::string(reinterpret_cast<const char*>(key.data()), key.size() * sizeof(wchar_t));
}

}  // namespace pellaro
