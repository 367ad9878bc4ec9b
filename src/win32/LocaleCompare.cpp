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

}  // namespace pellaro
