/*
 * Reads and writes Task Manager's approval values: each call maps the tag to its place, opens the
 * key, or for a write creates it, and reads or writes one REG_BINARY value named after the entry.
 */
#include "monitor/StartupApproval_win.h"

#include "monitor/LocationKey_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

RegKey OpenApprovalKey(const ApprovalPlace& place, REGSAM rights, bool wow64, bool create) {
    const HKEY root = RootKey(place.root);
    const REGSAM access = rights | NativeView(wow64);
    return create ? CreateKey(root, place.keyPath, access)
                  : OpenKey(root, std::string(place.keyPath), access);
}

std::string ReadApproval(const std::string& tag, const std::string& name, bool wow64) {
    const std::optional<ApprovalPlace> place = ApprovalPlaceOf(tag);
    RegKey key = place ? OpenApprovalKey(*place, KEY_QUERY_VALUE, wow64) : RegKey();
    DWORD type = 0;
    std::string data;
    // An unknown tag, a missing key or value, or a value of another type all give empty bytes,
    // which SaysDisabled reads as enabled.
    if (!key || !ReadRawValue(key.get(), Widen(name), type, data) || type != REG_BINARY) return {};
    return data;
}

bool WriteApproval(const std::string& tag, const std::string& name, const std::string& bytes,
                   bool wow64) {
    const std::optional<ApprovalPlace> place = ApprovalPlaceOf(tag);
    // The key is created when missing, so a restore can put a value back under a key that no
    // longer exists; an unknown tag gives false.
    RegKey key = place ? OpenApprovalKey(*place, KEY_SET_VALUE, wow64, true) : RegKey();
    return key && WriteRawValue(key.get(), Widen(name), REG_BINARY, bytes) == ERROR_SUCCESS;
}

}  // namespace pellaro
