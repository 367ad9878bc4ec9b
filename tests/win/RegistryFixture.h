// Registry values that tests place in the prefix's real keys and remove
// again, whatever the test's outcome.
#pragma once

#include <windows.h>

#include <string>

#include "win32/WideText.h"

namespace pellaro::test {

// Paths under a root key, passed as keyPath to TemporaryValue and joined to HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE by the tests.
inline constexpr char kRunPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunOncePath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

class TemporaryValue {
public:
    // `view` is KEY_WOW64_64KEY, KEY_WOW64_32KEY or 0.
    TemporaryValue(HKEY root, const std::string& keyPath, REGSAM view, const std::string& name,
                   const std::string& data, DWORD type = REG_SZ)
        : root_(root), keyPath_(Widen(keyPath)), view_(view), name_(Widen(name)) {
        HKEY key = nullptr;
        // Creates the key when it is missing, and the view bits pick the 32- or 64-bit registry.
        // On failure ok_ stays false, yet the destructor still tries to delete the value.
        if (RegCreateKeyExW(root_, keyPath_.c_str(), 0, nullptr, 0, KEY_WRITE | view_, nullptr,
                            &key, nullptr) != ERROR_SUCCESS) {
            return;
        }
        const std::wstring text = Widen(data);
        // Data is always written as UTF-16 text with its terminator, whatever type is given:
        // "C:\a.exe", 8 characters, is stored as 9 units, 18 bytes.
        ok_ = RegSetValueExW(
                  key, name_.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    // Deletes only the value and never the key. The result of the delete is ignored, so a value
    // already gone does no harm.
    ~TemporaryValue() { Remove(); }
    TemporaryValue(const TemporaryValue&) = delete;
    TemporaryValue& operator=(const TemporaryValue&) = delete;

    bool ok() const { return ok_; }
    void Remove() const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root_, keyPath_.c_str(), 0, KEY_SET_VALUE | view_, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, name_.c_str());
            RegCloseKey(key);
        }
    }

private:
    HKEY root_;
    std::wstring keyPath_;
    REGSAM view_;
    std::wstring name_;
    bool ok_ = false;
};

// Whether the user's Run key holds a value of this name.
inline bool UserRunValueExists(const std::string& name) {
    HKEY key = nullptr;
    // A key that cannot be opened counts as no value.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(kRunPath).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    const bool found = RegQueryValueExW(key, Widen(name).c_str(), nullptr, nullptr, nullptr,
                                        nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

}  // namespace pellaro::test
