/*
 * Reads one policy key from a registry root in the native view: one string value, three DWORD
 * values and two list subkeys. A value of the wrong type is logged and left unset. A list value
 * that does not parse into a full entry is also logged and left out. A missing key, value or
 * subkey sets nothing and logs nothing. ReadAdminPolicy reads the machine's key first, then the
 * user's.
 */
#include "app/AdminPolicy_win.h"

#include "monitor/PloFct.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Any root other than HKEY_LOCAL_MACHINE is labelled HKCU.
std::string Where(HKEY root, const std::string& path) {
    return std::string(root == HKEY_LOCAL_MACHINE ? "HKLM\\" : "HKCU\\") + path;
}

// Each value of a list subkey, in the registry's order: one entry line.
std::vector<std::string> ReadListLines(HKEY root, const char* list, TKLog* log) {
    std::vector<std::string> lines;
    const std::string path = std::string(kPolicyKeyPath) + "\\" + list;
    // A missing subkey gives an empty list.
    const RegKey key = OpenKey(root, path, KEY_READ | NativeView());
    if (!key) return lines;
    ForEachValue(
        key.get(), [&](std::wstring_view name, DWORD type, std::string_view data, bool whole) {
            std::string line;
            std::string bytes(data);
            // When the enumeration did not deliver the whole value, the value is read again in
            // full before it is parsed.
            if (!whole) ReadRawValue(key.get(), std::wstring(name), type, bytes);
            // A non-REG_SZ value leaves line empty, so the check below rejects it.
            if (type == REG_SZ) line = StringOfRawData(bytes);
            const TSuEntry entry = LineToEntry(line);
            // A line goes in only if it is REG_SZ and its entry has a location, a name and a
            // command.
            if (type != REG_SZ || entry.Location.empty() || entry.Name.empty() ||
                entry.Command.empty()) {
                LogAdd(log, "Policy line ignored : " + Where(root, path) + " : " + Narrow(name),
                       kLogError);
                return;
            }
            // The entry is written back through EntryToLine, so the list holds its normal form,
            // not the raw text.
            lines.push_back(EntryToLine(entry));
        });
    return lines;
}

std::optional<uint32_t> ReadNumber(HKEY key, const char* name, const std::string& where,
                                   TKLog* log) {
    DWORD type = 0;
    std::string data;
    if (!ReadRawValue(key, Widen(name), type, data)) return std::nullopt;
    // Exactly four bytes of REG_DWORD are required; any other type or size is logged and reads as
    // unset.
    if (type != REG_DWORD || data.size() != sizeof(DWORD)) {
        LogAdd(log, "Policy value ignored (not a REG_DWORD) : " + where + " : " + name, kLogError);
        return std::nullopt;
    }
    DWORD number = 0;
    memcpy(&number, data.data(), sizeof number);
    return number;
}

}  // namespace

PolicyKey ReadPolicyKey(HKEY root, TKLog* log) {
    PolicyKey policy;
    const RegKey key = OpenKey(root, kPolicyKeyPath, KEY_READ | NativeView());
    // Without the key, every value stays unset and both lists stay empty.
    if (!key) return policy;
    const std::string where = Where(root, kPolicyKeyPath);
    std::string text;
    switch (ReadStringValue(key.get(), Widen(kPolicyUnknownEntries), text)) {
        case StringValue::kFound: policy.unknownEntries = text; break;
        case StringValue::kOtherType:
            LogAdd(log,
                   "Policy value ignored (not a REG_SZ) : " + where + " : " + kPolicyUnknownEntries,
                   kLogError);
            break;
        case StringValue::kMissing: break;
    }
    policy.userListsDisabled = ReadNumber(key.get(), kPolicyUserListsDisabled, where, log);
    policy.loadAtStartup = ReadNumber(key.get(), kPolicyLoadAtStartup, where, log);
    policy.updateCheckAtStart = ReadNumber(key.get(), kPolicyUpdateCheckAtStart, where, log);
    // List subkeys are opened from the root with the full path, not from the key above.
    policy.whiteLines = ReadListLines(root, kPolicyWhiteList, log);
    policy.blackLines = ReadListLines(root, kPolicyBlackList, log);
    return policy;
}

AdminPolicy ReadAdminPolicy(TKLog* log) {
    // The order matches AdminPolicy's fields: machine, then user.
    return {ReadPolicyKey(HKEY_LOCAL_MACHINE, log), ReadPolicyKey(HKEY_CURRENT_USER, log)};
}

}  // namespace pellaro
