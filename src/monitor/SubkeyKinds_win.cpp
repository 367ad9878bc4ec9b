#include "monitor/SubkeyKinds_win.h"

#include "app/U_ZaltUtils.h"
#include "monitor/LocationKey_win.h"
#include "monitor/SubkeyRules.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// One entry as the row's key holds it now.
struct SubkeyEntry {
    std::string path;   // the subkey below the row's key
    std::string value;  // the value's name
    DWORD type = 0;
    std::string data;
    TSuEntry entry;
};

void AddEntry(const StartupLocation& location, const std::string& path, std::wstring_view value,
              DWORD type, std::string_view data, const std::string& displayName,
              std::vector<SubkeyEntry>& entries) {
    const std::optional<std::string> command = CommandOfRawData(type, data);
    if (type == REG_MULTI_SZ || !command || command->empty()) return;
    const std::string name = Narrow(std::wstring(value));
    entries.push_back(
        {path,
         name,
         type,
         std::string(data),
         {location.tag, SubkeyEntryName(location, path, name, displayName), *command}});
}

// A row that reads every value: each named string value of the subkey.
void AddEveryValue(const StartupLocation& location, HKEY key, const std::string& path,
                   std::vector<SubkeyEntry>& entries) {
    ForEachValue(key, [&](std::wstring_view value, DWORD type, std::string_view data, bool whole) {
        if (whole && !value.empty()) AddEntry(location, path, value, type, data, {}, entries);
    });
}

// Every entry of the row's key, in the registry's order.
std::vector<SubkeyEntry> ReadEntries(const StartupLocation& location, HKEY key) {
    std::vector<SubkeyEntry> entries;
    for (const std::wstring& wideName : SubkeyNames(key)) {
        const std::string name = Narrow(wideName);
        if (!IsListedSubkeyPath(location, name)) continue;
        RegKey subkey = OpenKey(key, wideName, KEY_READ);
        if (!subkey) continue;
        if (!location.valueName) {
            AddEveryValue(location, subkey.get(), name, entries);
            if (RegKey depend = OpenKey(subkey.get(), std::wstring(L"Depend"), KEY_READ)) {
                AddEveryValue(location, depend.get(), name + "\\Depend", entries);
            }
            continue;
        }
        DWORD type = 0;
        std::string data;
        if (!ReadRawValue(subkey.get(), Widen(location.valueName), type, data)) continue;
        std::string displayName;
        if (location.namedByDefault) ReadStringValue(subkey.get(), L"", displayName);
        AddEntry(location, name, Widen(location.valueName), type, data, displayName, entries);
    }
    return entries;
}

// Every value of a subkey removed whole; none when it has subkeys of its
// own or a value cannot be read whole (it is then not removed).
std::optional<std::vector<KeptValue>> AllValues(HKEY subkey) {
    if (!SubkeyNames(subkey).empty()) return std::nullopt;
    std::vector<KeptValue> values;
    bool whole = true;
    ForEachValue(subkey, [&](std::wstring_view name, DWORD type, std::string_view data, bool all) {
        whole = whole && all;
        values.push_back({Narrow(std::wstring(name)), type, std::string(data)});
    });
    if (!whole) return std::nullopt;
    return values;
}

}  // namespace

void SubkeyValueKind::Read(const StartupLocation& location, bool wow64, TKLog* log,
                           RecurringProblems* problems, std::vector<std::string>& lines) const {
    const LocationKey place = KeyOf(location, wow64);
    LONG status = ERROR_SUCCESS;
    RegKey key = OpenKey(place.root, place.path, kReadAccess | place.view, &status);
    if (!key) {
        // Most machines have no such key at all: only a refusal is told.
        if (status != ERROR_FILE_NOT_FOUND)
            LogProblem(log, problems, "Unable to open " + place.Text());
        return;
    }
    for (const SubkeyEntry& found : ReadEntries(location, key.get())) {
        lines.push_back(EntryToLine(found.entry));
    }
}

// The key with its subkeys, where the entries are.
WatchTarget SubkeyValueKind::Watch(const StartupLocation& location, bool wow64) const {
    WatchTarget target = KeyWatch(location, wow64);
    target.subtree = true;
    return target;
}

// The key's and each subkey's time: a row of one named value reads only
// the subkeys' own values. A row of every value also reads each subkey's
// Depend subkey, whose changes its parent's time does not show: always read
// (the key is missing on most machines, which costs one open).
std::optional<std::string> SubkeyValueKind::Sign(const StartupLocation& location, bool wow64,
                                                 uint64_t settledBefore) const {
    if (!location.valueName) return std::nullopt;
    return KeySign(location, wow64, true, settledBefore);
}

// The entry is found again by its name and command: a value written again
// meanwhile, or a subkey named like it, is not what the user saw.
RemovalResult SubkeyValueKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                      RemovalRecord record, const JournalFile& journal, TKLog* log,
                                      bool wow64) const {
    const LocationKey place = KeyOf(location, wow64);
    RegKey key = OpenLocationKey(place, kRemoveAccess);
    std::optional<SubkeyEntry> found;
    if (key) {
        for (SubkeyEntry& candidate : ReadEntries(location, key.get())) {
            if (candidate.entry.Name == entry.Name) found = std::move(candidate);
        }
    }
    if (!found) {
        LogAdd(log, std::string("Key/value not found ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        return RemovalResult::kGone;
    }
    if (found->entry.Command != entry.Command) {
        LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry), kLogInfo);
        return RemovalResult::kKept;
    }
    const bool wholeSubkey = location.onRemoval == OnRemoval::kDeleteSubkey;
    RegKey subkey = OpenKey(key.get(), Widen(found->path), KEY_READ | KEY_SET_VALUE);
    if (!subkey) {
        LogAdd(log, "Unable to open " + place.Text() + found->path, kLogInfo);
        return RemovalResult::kKept;
    }
    KeptSubkey kept{found->path, {{found->value, found->type, found->data}}};
    if (wholeSubkey) {
        std::optional<std::vector<KeptValue>> values = AllValues(subkey.get());
        if (!values) {
            LogAdd(log, "A key with keys of its own, not removed : " + EntryToLine(entry),
                   kLogInfo);
            return RemovalResult::kKept;
        }
        kept.values = std::move(*values);
    }
    record.view = place.view;
    record.data = KeptSubkeyText(kept);
    const auto recorded = SaveRecordFirst(journal, std::move(record), entry, log);
    if (!recorded) return RemovalResult::kNotJournaled;
    // The key is let go before it is deleted whole.
    if (wholeSubkey) subkey.reset();
    const LONG status = wholeSubkey
                            ? RegDeleteKeyExW(key.get(), Widen(found->path).c_str(), place.view, 0)
                            : DeleteValue(subkey.get(), Widen(found->value));
    if (status != ERROR_SUCCESS) {
        LogAdd(log,
               std::string("Unable to delete key/value ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        recorded->RemovalFailed();
        return RemovalResult::kKept;
    }
    recorded->RemovalDone();
    return RemovalResult::kRemoved;
}

// Every kept value back in its subkey, made again when it went; a value
// changed meanwhile is written over only when the user says so.
RestoreResult SubkeyValueKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                       const JournalFile&, TKLog* log,
                                       const AllowOverwrite& allowOverwrite) const {
    const std::optional<KeptSubkey> kept = ParseKeptSubkey(record.data);
    const auto listed = [&](const KeptValue& value) {
        return !location.valueName || SameTextAscii(value.name, location.valueName);
    };
    bool showsItsCommand = false;
    for (const KeptValue& value : kept ? kept->values : std::vector<KeptValue>()) {
        showsItsCommand =
            showsItsCommand ||
            (listed(value) && CommandOfRawData(value.type, value.data) == record.command);
    }
    if (!showsItsCommand) {
        LogAdd(log,
               "Removal journal : a record whose data is not its command, not restored : " +
                   EntryToLine(RecordEntry(record)),
               kLogError);
        return RestoreResult::kFailed;
    }
    LocationKey place = KeyOf(location, false);
    place.view = record.view;
    RegKey key = CreateKey(place.root, place.path + kept->path, kRestoreAccess | place.view);
    if (!key) {
        LogAdd(log, "Unable to open " + place.Text() + kept->path, kLogInfo);
        return RestoreResult::kFailed;
    }
    bool changed = false;
    for (const KeptValue& value : kept->values) {
        DWORD type = 0;
        std::string data;
        if (ReadRawValue(key.get(), Widen(value.name), type, data)) {
            changed = changed || type != value.type || data != value.data;
        }
    }
    if (changed && !allowOverwrite(record)) return RestoreResult::kDeclined;
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    for (const KeptValue& value : kept->values) {
        if (WriteRawValue(key.get(), Widen(value.name), value.type, value.data) != ERROR_SUCCESS) {
            LogAdd(log, "Unable to restore : " + EntryToLine(RecordEntry(record)), kLogInfo);
            return RestoreResult::kFailed;
        }
    }
    return RestoreResult::kRestored;
}

}  // namespace pellaro
