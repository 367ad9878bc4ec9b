// Where a registry location lives on this machine: one answer for reading,
// watching, removing and restoring alike.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/ChangeWatcher_win.h"
#include "monitor/PloFct.h"
#include "win32/Handles.h"

namespace pellaro {

struct LocationKey {
    HKEY root = nullptr;
    std::string path;  // as the location table writes it
    REGSAM view = 0;   // the 64-bit view on 64-bit Windows, else none
    // "HKCU\path", for the log.
    std::string Text() const;
};

// The rights each use asks for, never more: full access would hide the
// machine's keys from every standard user.
inline constexpr REGSAM kReadAccess = KEY_READ;
inline constexpr REGSAM kRemoveAccess = KEY_READ | KEY_SET_VALUE;
inline constexpr REGSAM kRestoreAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
HKEY RootKey(RegistryRoot root);
// A registry location's key; `wow64` is the machine's bitness.
LocationKey KeyOf(const StartupLocation& location, bool wow64);
// The key opened with these rights in its view; empty when it cannot be.
RegKey OpenLocationKey(const LocationKey& key, REGSAM rights);
// The location's key as a target of change notifications.
WatchTarget KeyWatch(const StartupLocation& location, bool wow64);
// A change newer than this is too recent for a time to tell: a second one
// within the same tick of the clock (or of a file system's coarser one)
// would leave the time as it is. In 100 ns units.
inline constexpr uint64_t kSettleTime = 4ull * 10000000;
// Now less kSettleTime, as a FILETIME number: the `settledBefore` of a sign
// taken now.
uint64_t SettledBefore();

// The sign of a key (KeyChangeSign), or "missing" while there is no such
// key; none when it cannot be had. The key stays open for the next sign
// (the scan's thread only): a poll then costs one question per key.
std::optional<std::string> KeySign(const LocationKey& key, bool subkeys, uint64_t settledBefore);
inline std::optional<std::string> KeySign(const StartupLocation& location, bool wow64, bool subkeys,
                                          uint64_t settledBefore) {
    return KeySign(KeyOf(location, wow64), subkeys, settledBefore);
}

// Closes every key KeySign holds open, for the scan that asked is over.
void ReleaseHeldKeys();

// A location's key to read it through: the one KeySign holds open, when it
// holds one (a sign and the read after it then open the key once), else
// opened now with kReadAccess; `status` as OpenKey gives it. The scan's
// thread only, as KeySign.
class LocationReadKey {
public:
    explicit LocationReadKey(const LocationKey& place, LONG* status = nullptr);
    HKEY get() const { return held_ ? held_ : opened_.get(); }
    explicit operator bool() const { return get() != nullptr; }
    // A held key deleted since its sign (and maybe made again) fails every
    // read: the key there now is opened in its place. False when the key
    // was not a held one, or none can be opened now.
    bool ReopenHeld();

private:
    LocationKey place_;
    HKEY held_ = nullptr;
    RegKey opened_;
};

}  // namespace pellaro
