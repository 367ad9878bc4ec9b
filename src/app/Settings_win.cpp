#include "app/Settings_win.h"

#include <windows.h>

#include "app/U_ZaltUtils_win.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

// The key is created when missing, so that every later read and write finds
// it; the 64-bit view is the same key for HKEY_CURRENT_USER\SOFTWARE.
std::string ReadSetting(const std::string& name) {
    HKEY raw = nullptr;
    const REGSAM access = KEY_READ | (IsWow64() ? KEY_WOW64_64KEY : 0);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(kSettingsKeyPath).c_str(), 0, nullptr, 0, access,
                        nullptr, &raw, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    RegKey key(raw);
    DWORD type = 0;
    DWORD size = 0;
    const std::wstring wideName = Widen(name);
    if (RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
        return {};
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

}  // namespace pellaro
