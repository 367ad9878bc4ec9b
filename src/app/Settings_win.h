// The program's settings: values of HKEY_CURRENT_USER\SOFTWARE\Dunmere\Pellaro.
#pragma once

#include <string>

namespace pellaro {

inline constexpr char kSettingsKeyPath[] = "SOFTWARE\\Dunmere\\Pellaro";

// The named string value of the settings key, or empty text.
std::string ReadSetting(const std::string& name);

}  // namespace pellaro
