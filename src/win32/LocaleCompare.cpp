#include "win32/LocaleCompare.h"

#include <windows.h>

#include "win32/WideText.h"

namespace pellaro {

bool LocaleTextComparer::SameText(std::string_view a, std::string_view b) const {
    const std::wstring wa = Widen(a);
    const std::wstring wb = Widen(b);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(),
                          static_cast<int>(wa.size()), wb.c_str(),
                          static_cast<int>(wb.size())) == CSTR_EQUAL;
}

std::string LocaleTextComparer::IdentityKey(std::string_view text) const {
    const std::wstring wide = Widen(text);
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const int size = LCMapStringW(LOCALE_USER_DEFAULT, flags, wide.c_str(),
                                  static_cast<int>(wide.size()), nullptr, 0);
    std::string key(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        LCMapStringW(LOCALE_USER_DEFAULT, flags, wide.c_str(), static_cast<int>(wide.size()),
                     reinterpret_cast<wchar_t*>(key.data()), size);
    }
    return key;
}

}  // namespace pellaro
