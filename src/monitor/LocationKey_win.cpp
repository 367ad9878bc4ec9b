#include "monitor/LocationKey_win.h"

#include "app/U_ZaltUtils_win.h"
#include "win32/Registry.h"
#include "win32/Wow64.h"

namespace pellaro {

std::string LocationKey::Text() const { return std::string(RootKeyShortName(root)) + "\\" + path; }

LocationKey KeyOf(const StartupLocation& location, bool wow64) {
    return {location.root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
            location.keyPath, NativeView(wow64)};
}

RegKey OpenLocationKey(const LocationKey& key, REGSAM rights) {
    return OpenKey(key.root, key.path, rights | key.view);
}

}  // namespace pellaro
