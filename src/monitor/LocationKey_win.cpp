/*
 * Maps each registry startup location to one root, path and view, so reading, watching, removing
 * and restoring all address the same key. KeySign keeps every key it opens in a function-local
 * static map keyed by root, path and view. Later signs, and reads through LocationReadKey, then
 * reuse that handle instead of opening the key again. LocationReadKey borrows a held handle when
 * there is one and otherwise owns a handle it opens itself. ReleaseHeldKeys closes all held keys.
 * The map has no lock and is used from the scan's thread.
 */
#include "monitor/LocationKey_win.h"

#include <map>
#include <tuple>

#include "app/U_ZaltUtils_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

std::string LocationKey::Text() const { return std::string(RootKeyShortName(root)) + "\\" + path; }

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

LocationKey KeyOf(const StartupLocation& location, bool wow64) {
    // NativeView(wow64) supplies the view flag that every open ORs into its rights, so the key is
    // the same one whichever use opens it.
    return {RootKey(location.root), location.keyPath, NativeView(wow64)};
}

WatchTarget KeyWatch(const StartupLocation& location, bool wow64) {
    const LocationKey place = KeyOf(location, wow64);
    WatchTarget target;
    target.tag = location.tag;
    target.root = place.root;
    target.keyPath = Widen(place.path);
    target.view = place.view;
    return target;
}

RegKey OpenLocationKey(const LocationKey& key, REGSAM rights) {
    return OpenKey(key.root, key.path, rights | key.view);
}

namespace {

// The keys KeySign keeps open between polls, by place.
using HeldKeys = std::map<std::tuple<HKEY, std::string, REGSAM>, RegKey>;
HeldKeys& Held() {
    static HeldKeys held;
    return held;
}

// The view is part of the identity: the same path opened with the 64-bit view and with no view is
// held as two separate entries.
HeldKeys::key_type HeldId(const LocationKey& place) { return {place.root, place.path, place.view}; }

}  // namespace

std::optional<std::string> KeySign(const LocationKey& place, bool subkeys, uint64_t settledBefore) {
    HeldKeys& open = Held();
    const auto id = HeldId(place);
    auto found = open.find(id);
    if (found == open.end()) {
        LONG status = ERROR_SUCCESS;
        RegKey key = OpenKey(place.root, place.path,
                             KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | place.view, &status);
        if (!key) {
            // A key that is not there gets a sign of its own, "missing". Its later creation then
            // changes the sign, whereas any other open failure gives none.
            if (status == ERROR_FILE_NOT_FOUND) return "missing";
            return std::nullopt;
        }
        // The handle opened here, with query and enumerate rights, stays in the map after the sign
        // is taken, and LocationReadKey reads through it.
        found = open.emplace(id, std::move(key)).first;
    }
    std::optional<std::string> sign = KeyChangeSign(found->second.get(), subkeys, settledBefore);
    // Deleted since (or failing): opened anew next time, and read now.
    if (!sign) open.erase(found);
    return sign;
}

void ReleaseHeldKeys() { Held().clear(); }

uint64_t SettledBefore() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const uint64_t time = FileTimeNumber(now);
    // For example, a clock reading of 50,000,000 gives 10,000,000. A reading at or below
    // kSettleTime gives 0 instead of wrapping around as an unsigned value.
    return time > kSettleTime ? time - kSettleTime : 0;
}

LocationReadKey::LocationReadKey(const LocationKey& place, LONG* status) : place_(place) {
    const auto found = Held().find(HeldId(place));
    if (found != Held().end()) {
        // The handle is borrowed, not owned: the map keeps it open until ReleaseHeldKeys runs or a
        // failed KeySign erases it, so this object must not outlive either.
        held_ = found->second.get();
        if (status) *status = ERROR_SUCCESS;
        return;
    }
    opened_ = OpenKey(place.root, place.path, kReadAccess | place.view, status);
}

bool LocationReadKey::ReopenHeld() {
    if (!held_) return false;
    held_ = nullptr;
    // Erasing the map entry closes the stale handle, and the next KeySign opens the key anew; the
    // replacement is owned by this object and opened with read access.
    Held().erase(HeldId(place_));
    opened_ = OpenKey(place_.root, place_.path, kReadAccess | place_.view);
    return static_cast<bool>(opened_);
}

}  // namespace pellaro
