// The program's settings: values of HKEY_CURRENT_USER\SOFTWARE\Dunmere\Pellaro,
// the recorded program path beside it, and their portable copy in
// "settings.ini".
#pragma once

#include <string>
#include <vector>

#include "app/AppInfo.h"

namespace pellaro {

inline constexpr char kSettingsFileName[] = "settings.ini";

// A setting the program itself reads or writes, named once with the text it
// stands for while it is absent.
struct SettingName {
    const char* name;
    const char* absent;
};
// "1": the list's odd rows are not shaded; anything else shades them.
inline constexpr SettingName kDisableLightDark{"DisableLightDark", "0"};
// "0": no quiet update check at start; anything else checks.
inline constexpr SettingName kUpdateCheckAtStart{"UpdateCheckAtStart", "1"};
// "Yes" in a portable copy; read by nothing, it travels in "settings.ini".
inline constexpr SettingName kPortableSetting{"Portable", ""};

// The named string value of the settings key, or empty text.
std::string ReadSetting(const std::string& name);
// The setting's text, or its `absent` text; the key is only read, never
// created (painting the list reads this).
std::string SettingOrDefault(const SettingName& setting);
// False when the settings key cannot be opened.
bool WriteSetting(const std::string& name, const std::string& text);
bool WriteBoolSetting(const std::string& name, bool value);

// The program path, recorded under HKEY_CURRENT_USER\SOFTWARE\Dunmere as a
// value named after the application title.
void RecordProgramPath(const std::string& name, const std::string& path);
bool ProgramPathRecorded(const std::string& name);
void DeleteProgramPathValue(const std::string& name);

// "Load at startup": the program's Run value holds exactly `command` under
// the machine's or the user's Run key. Read access only, so a standard user
// sees the machine's value too.
bool LoadsAtStartup(const std::string& command);
// The Run value under HKEY_LOCAL_MACHINE for an administrator, else under
// HKEY_CURRENT_USER, never both: the user's value is always removed first.
void SetLoadAtStartup(bool load, const std::string& command, bool administrator);

void DeleteSettingsKey(const std::string& product);
// Deletes HKEY_CURRENT_USER\SOFTWARE\Dunmere when it holds nothing.
void RemoveMakerKeyIfEmpty();

// "settings.ini" into the settings key: sections "Settings" (strings) and
// "Settings_DWORD" (signed decimal numbers), in file order.
void ImportSettings(const std::string& product, const std::string& iniPath);
// The settings key into "settings.ini", other lines of the file kept. The
// file is replaced in one step; false, with the file as it was, on failure.
// `carried`, when given, receives the names of the values the file now
// gives back as they are: strings and DWORDs whose names a line can hold.
bool ExportSettings(const std::string& product, const std::string& iniPath,
                    std::vector<std::string>* carried = nullptr);
// A portable copy's exit: the settings into "settings.ini", and out of the
// registry only what the file now holds. A value it cannot hold (another
// type, a name such as "a=b", a NUL inside a string) stays, and the key
// with it; an empty key goes.
bool MoveSettingsToIni(const std::string& product, const std::string& iniPath);

}  // namespace pellaro
