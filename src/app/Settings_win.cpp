#include "app/Settings_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/AppInfo.h"
#include "app/IniFile.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr char kStringSection[] = "Settings";
constexpr char kDwordSection[] = "Settings_DWORD";

// Opens a key of HKEY_CURRENT_USER, creating it when missing.
RegKey CreateUserKey(const std::string& path, REGSAM access) {
    return CreateKey(HKEY_CURRENT_USER, path, access | NativeView());
}

RegKey OpenUserKey(const std::string& path, REGSAM access) {
    return OpenKey(HKEY_CURRENT_USER, path, access | NativeView());
}

// The Run key in the program's own registry view: on 64-bit Windows the
// machine's value lands in the 32-bit programs' key.
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Whether the Run key of `root` holds our value in exactly this form. Read
// access only: a standard user cannot open the machine's key for more, and
// would see the box unticked while the machine's value still starts us.
bool RunValueIs(HKEY root, const std::string& expected) {
    RegKey key = OpenKey(root, kRunKey, KEY_QUERY_VALUE);
    std::string text;
    return key && ReadStringValue(key.get(), Widen(kAppTitle), text) == StringValue::kFound &&
           text == expected;
}

void SetRunValue(HKEY key, bool present, const std::string& command) {
    const std::wstring name = Widen(kAppTitle);
    if (!present) {
        DeleteValue(key, name);  // a missing value is no error
        return;
    }
    WriteStringValue(key, name, command);
}

std::string SettingsKeyOf(const std::string& product) {
    return std::string(kMakerKeyPath) + "\\" + product;
}

bool SetString(HKEY key, const std::string& name, const std::string& text) {
    return WriteStringValue(key, Widen(name), text) == ERROR_SUCCESS;
}

// A string whose text gives back its data, with or without the closing
// NUL: no NUL inside, no broken UTF-16.
bool StringRoundTrips(std::string_view data, const std::string& text) {
    std::wstring wide = Widen(text);
    for (int withNul = 0; withNul < 2; ++withNul, wide.push_back(L'\0')) {
        if (data == std::string_view(reinterpret_cast<const char*>(wide.data()),
                                     wide.size() * sizeof(wchar_t))) {
            return true;
        }
    }
    return false;
}

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::string data;
};

// Every value of an open key with its type and data; false when the key
// cannot be read to its end.
bool ReadAllValues(HKEY key, std::vector<RegistryValue>& values) {
    bool whole = true;
    const bool listed = ForEachValue(
        key, [&](std::wstring_view name, DWORD type, std::string_view data, bool complete) {
            RegistryValue value{Narrow(name), type, std::string(data)};
            if (!complete && !ReadRawValue(key, std::wstring(name), value.type, value.data)) {
                whole = false;
                return;
            }
            values.push_back(std::move(value));
        });
    return listed && whole;
}

}  // namespace

std::string ReadSetting(const std::string& name) {
    // The key is created when missing, so that every later read and write
    // finds it.
    RegKey key = CreateUserKey(kSettingsKeyPath, KEY_READ);
    if (!key) return {};
    std::string text;
    ReadStringValue(key.get(), Widen(name), text);
    return text;
}

std::string SettingOrDefault(const SettingName& setting) {
    std::string text;
    RegKey key = OpenUserKey(kSettingsKeyPath, KEY_QUERY_VALUE);
    if (key && ReadStringValue(key.get(), Widen(setting.name), text) == StringValue::kFound) {
        return text;
    }
    return setting.absent;
}

bool WriteSetting(const std::string& name, const std::string& text) {
    RegKey key = CreateUserKey(kSettingsKeyPath, KEY_WRITE);
    return key && SetString(key.get(), name, text);
}

bool WriteBoolSetting(const std::string& name, bool value) {
    return WriteSetting(name, value ? "1" : "0");
}

void RecordProgramPath(const std::string& name, const std::string& path) {
    if (RegKey key = CreateUserKey(kMakerKeyPath, KEY_WRITE)) SetString(key.get(), name, path);
}

bool ProgramPathRecorded(const std::string& name) {
    RegKey key = OpenUserKey(kMakerKeyPath, KEY_QUERY_VALUE);
    return key && RegQueryValueExW(key.get(), Widen(name).c_str(), nullptr, nullptr, nullptr,
                                   nullptr) == ERROR_SUCCESS;
}

void DeleteProgramPathValue(const std::string& name) {
    if (RegKey key = OpenUserKey(kMakerKeyPath, KEY_SET_VALUE)) {
        DeleteValue(key.get(), Widen(name));
    }
}

void DeleteSettingsKey(const std::string& product) {
    // What deleting a tree below the key asks of it, and no more.
    const REGSAM treeRights = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE;
    if (RegKey maker = OpenUserKey(kMakerKeyPath, treeRights)) {
        RegDeleteTreeW(maker.get(), Widen(product).c_str());
        RegDeleteKeyExW(maker.get(), Widen(product).c_str(), NativeView(), 0);
    }
}

void RemoveMakerKeyIfEmpty() {
    bool empty = false;
    if (const RegKey key = OpenUserKey(kMakerKeyPath, KEY_READ)) empty = KeyIsEmpty(key.get());
    if (empty) {  // asked with the key closed again
        RegDeleteKeyExW(HKEY_CURRENT_USER, Widen(kMakerKeyPath).c_str(), NativeView(), 0);
    }
}

void ImportSettings(const std::string& product, const std::string& iniPath) {
    RegKey key = CreateUserKey(SettingsKeyOf(product), KEY_SET_VALUE | KEY_QUERY_VALUE);
    if (!key) return;
    std::string text;
    ReadTextFile(iniPath, text);  // a missing file reads as empty
    const IniDocument ini(text);
    for (const auto& [name, value] : ini.Section(kStringSection)) SetString(key.get(), name, value);
    for (const auto& [name, value] : ini.Section(kDwordSection)) {
        const DWORD number = static_cast<DWORD>(ParseIniDword(value));
        WriteDwordValue(key.get(), Widen(name), number);
    }
}

bool ExportSettings(const std::string& product, const std::string& iniPath,
                    std::vector<std::string>* carried) {
    RegKey key = CreateUserKey(SettingsKeyOf(product), KEY_READ);
    if (!key) return false;
    std::vector<RegistryValue> values;
    if (!ReadAllValues(key.get(), values)) return false;
    std::string text;
    ReadTextFile(iniPath, text);
    IniDocument ini(text);
    std::vector<std::string> held;
    for (const RegistryValue& value : values) {
        bool stored = false;
        if (value.type == REG_SZ) {
            const std::string data = StringOfRawData(value.data);
            // What would come back otherwise must not go in: the next
            // start would write it over the value.
            stored = StringRoundTrips(value.data, data) &&
                     ini.SetValue(kStringSection, value.name, data);
        } else if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
            int32_t number = 0;
            std::memcpy(&number, value.data.data(), sizeof number);
            stored = ini.SetValue(kDwordSection, value.name, std::to_string(number));
        }
        if (stored) held.push_back(value.name);
    }
    if (!WriteTextFile(iniPath, ini.Text())) return false;
    if (carried) *carried = std::move(held);
    return true;
}

bool MoveSettingsToIni(const std::string& product, const std::string& iniPath) {
    std::vector<std::string> carried;
    if (!ExportSettings(product, iniPath, &carried)) return false;
    if (RegKey key = OpenUserKey(SettingsKeyOf(product), KEY_SET_VALUE | KEY_QUERY_VALUE)) {
        for (const std::string& name : carried) DeleteValue(key.get(), Widen(name));
        const bool empty = KeyIsEmpty(key.get());
        key.reset();
        if (empty) DeleteSettingsKey(product);
    }
    return true;
}

bool LoadsAtStartup(const std::string& command) {
    return RunValueIs(HKEY_LOCAL_MACHINE, command) || RunValueIs(HKEY_CURRENT_USER, command);
}

void SetLoadAtStartup(bool load, const std::string& command, bool administrator) {
    if (administrator) {
        if (RegKey machine = CreateKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_WRITE)) {
            SetRunValue(machine.get(), load, command);
        }
    }
    if (RegKey user = CreateKey(HKEY_CURRENT_USER, kRunKey, KEY_WRITE)) {
        SetRunValue(user.get(), false, command);
        if (load && !administrator) SetRunValue(user.get(), true, command);
    }
}

}  // namespace pellaro
