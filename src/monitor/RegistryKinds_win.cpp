#include "monitor/RegistryKinds_win.h"

#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/StartupReader_win.h"
#include "monitor/LocationKey_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// The type Windows' own data of a value is written with.
DWORD DefaultType(WindowsDefault value) {
    switch (value) {
        case WindowsDefault::kBootExecute: return REG_MULTI_SZ;
        case WindowsDefault::kUserStartup:
        case WindowsDefault::kCommonStartup: return REG_EXPAND_SZ;
        default: return REG_SZ;
    }
}

std::string DefaultBytes(WindowsDefault value) {
    const std::string data = WindowsDefaultData(value, SystemFolder());
    if (DefaultType(value) == REG_MULTI_SZ) return MultiStringData(data);
    const std::wstring wide = Widen(data) + L'\0';
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// The types a row lists: strings, and for one value a list of strings.
bool ListedType(const StartupLocation& location, DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ ||
           (type == REG_MULTI_SZ && location.kind == LocationKind::kRegistryValue);
}

// A value is recorded with its type and raw data, then deleted, or given
// Windows' own data back where the row says so (a value Windows needs).
RemovalResult RemoveValue(const StartupLocation& location, const std::wstring& name,
                          const TSuEntry& entry, RemovalRecord record, const JournalFile& journal,
                          TKLog* log, bool wow64) {
    const LocationKey place = KeyOf(location, wow64);
    RegKey key = OpenLocationKey(place, kRemoveAccess);
    if (!key) {
        LogAdd(log, "Unable to open " + place.Text(), kLogInfo);
        return RemovalResult::kKept;
    }
    DWORD type = 0;
    if (!ReadRawValue(key.get(), name, type, record.data)) {
        LogAdd(log, std::string("Key/value not found ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        return RemovalResult::kGone;
    }
    // A warning may stay open for long, and a program may write its value
    // again meanwhile: what the user or the black list did not see is not
    // removed. The next scan judges it as the new entry it is.
    if (!ListedType(location, type) || CommandOfRawData(type, record.data) != entry.Command) {
        LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry), kLogInfo);
        return RemovalResult::kKept;
    }
    record.type = type;
    record.view = place.view;
    const auto recorded = SaveRecordFirst(journal, std::move(record), entry, log);
    if (!recorded) return RemovalResult::kNotJournaled;
    // Without its shell or logon program Windows cannot log on, nor start
    // without its disk check: such a value gets Windows' own data back and
    // is never deleted.
    if (location.onRemoval == OnRemoval::kWriteDefault) {
        const WindowsDefault value = location.windowsDefault;
        const std::string data = WindowsDefaultData(value, SystemFolder());
        if (WriteRawValue(key.get(), name, DefaultType(value), DefaultBytes(value)) !=
            ERROR_SUCCESS) {
            LogAdd(log, "Unable to restore the default of " + entry.Name, kLogInfo);
            recorded->RemovalFailed();
            return RemovalResult::kKept;
        }
        LogAdd(log, "Default restored : " + entry.Name + " = " + data, kLogInfo);
        recorded->RemovalDone();
        return RemovalResult::kRemoved;
    }
    if (DeleteValue(key.get(), name) != ERROR_SUCCESS) {
        LogAdd(log,
               std::string("Unable to delete key/value ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        recorded->RemovalFailed();
        return RemovalResult::kKept;
    }
    recorded->RemovalDone();
    return RemovalResult::kRemoved;
}

// A value record back in its key and view, with its type and data; the key
// is made again when it went.
RestoreResult RestoreValue(const StartupLocation& location, const std::wstring& name,
                           const RemovalRecord& record, TKLog* log,
                           const AllowOverwrite& allowOverwrite) {
    // What the list showed is what the data holds: a record that says one
    // command and holds another is not put back.
    if (CommandOfRawData(record.type, record.data) != record.command) {
        LogAdd(log,
               "Removal journal : a record whose data is not its command, not restored : " +
                   EntryToLine(RecordEntry(record)),
               kLogError);
        return RestoreResult::kFailed;
    }
    // The record's view, which the journal's checks allow only as one of
    // the location's.
    LocationKey place = KeyOf(location, false);
    place.view = record.view;
    RegKey key = CreateKey(place.root, place.path, kRestoreAccess | place.view);
    if (!key) {
        LogAdd(log, "Unable to open " + place.Text(), kLogInfo);
        return RestoreResult::kFailed;
    }
    DWORD type = 0;
    std::string data;
    const bool exists = ReadRawValue(key.get(), name, type, data);
    const bool same = exists && type == record.type && data == record.data;
    // Windows' own data, written back by the removal, is no one's change.
    const bool windowsOwn = exists && location.onRemoval == OnRemoval::kWriteDefault &&
                            type == DefaultType(location.windowsDefault) &&
                            data == DefaultBytes(location.windowsDefault);
    if (exists && !same && !windowsOwn && !allowOverwrite(record)) return RestoreResult::kDeclined;
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    if (WriteRawValue(key.get(), name, record.type, record.data) != ERROR_SUCCESS) {
        LogAdd(log, "Unable to restore : " + EntryToLine(RecordEntry(record)), kLogInfo);
        return RestoreResult::kFailed;
    }
    return RestoreResult::kRestored;
}

// The name a value row lists its value under: with kNotLoaded while its
// load switch is not 1.
std::string ValueRowName(const StartupLocation& location, HKEY key) {
    std::string name = location.valueName;
    if (!location.loadSwitch) return name;
    DWORD type = 0;
    std::string data;
    const bool on = ReadRawValue(key, Widen(location.loadSwitch), type, data) &&
                    type == REG_DWORD && data.size() == 4 && data[0] == 1 && data[1] == 0 &&
                    data[2] == 0 && data[3] == 0;
    return on ? name : name + kNotLoaded;
}

}  // namespace

void KeyValuesKind::Read(const StartupLocation& location, bool wow64, TKLog* log,
                         RecurringProblems* problems, std::vector<std::string>& lines) const {
    const LocationKey place = KeyOf(location, wow64);
    ReadRunKey(location.tag, place.root, place.path, wow64, log, lines, problems);
}

WatchTarget KeyValuesKind::Watch(const StartupLocation& location, bool wow64) const {
    return KeyWatch(location, wow64);
}

std::optional<std::string> KeyValuesKind::Sign(const StartupLocation& location, bool wow64,
                                               uint64_t settledBefore) const {
    return KeySign(location, wow64, false, settledBefore);
}

RemovalResult KeyValuesKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                    RemovalRecord record, const JournalFile& journal, TKLog* log,
                                    bool wow64) const {
    return RemoveValue(location, Widen(entry.Name), entry, std::move(record), journal, log, wow64);
}

RestoreResult KeyValuesKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                     const JournalFile&, TKLog* log,
                                     const AllowOverwrite& allowOverwrite) const {
    return RestoreValue(location, Widen(record.name), record, log, allowOverwrite);
}

// The one named value: an entry when it holds a command, and for a value
// Windows has a default for, only when it is not Windows' own.
void OneValueKind::Read(const StartupLocation& location, bool wow64, TKLog* log,
                        RecurringProblems* problems, std::vector<std::string>& lines) const {
    const LocationKey place = KeyOf(location, wow64);
    LONG status = ERROR_SUCCESS;
    RegKey key = OpenKey(place.root, place.path, kReadAccess | place.view, &status);
    if (!key) {
        // Many machines have no such key at all: only a refusal is told.
        if (status != ERROR_FILE_NOT_FOUND) {
            LogProblem(log, problems, "Unable to open " + place.Text());
        }
        return;
    }
    DWORD type = 0;
    std::string data;
    if (!ReadRawValue(key.get(), Widen(location.valueName), type, data) ||
        !ListedType(location, type)) {
        return;
    }
    const std::string command = *CommandOfRawData(type, data);
    if (TrimBlanksView(command).empty()) return;
    if (IsWindowsDefault(command, location.windowsDefault, SystemFolder())) return;
    lines.push_back(EntryToLine({location.tag, ValueRowName(location, key.get()), command}));
}

WatchTarget OneValueKind::Watch(const StartupLocation& location, bool wow64) const {
    return KeyWatch(location, wow64);
}

// The row's value and its switch are in the one key.
std::optional<std::string> OneValueKind::Sign(const StartupLocation& location, bool wow64,
                                              uint64_t settledBefore) const {
    return KeySign(location, wow64, false, settledBefore);
}

// Only the one value the row names is ever touched, and only under the name
// it is listed under now.
RemovalResult OneValueKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                   RemovalRecord record, const JournalFile& journal, TKLog* log,
                                   bool wow64) const {
    if (!IsValueRowName(location, entry.Name)) {
        LogAdd(log,
               "Refused to remove another value than " + std::string(location.valueName) + " : " +
                   entry.Name,
               kLogInfo);
        return RemovalResult::kKept;
    }
    if (location.loadSwitch) {
        RegKey key = OpenLocationKey(KeyOf(location, wow64), kReadAccess);
        if (key && ValueRowName(location, key.get()) != entry.Name) {
            LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry),
                   kLogInfo);
            return RemovalResult::kKept;
        }
    }
    return RemoveValue(location, Widen(location.valueName), entry, std::move(record), journal, log,
                       wow64);
}

RestoreResult OneValueKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                    const JournalFile&, TKLog* log,
                                    const AllowOverwrite& allowOverwrite) const {
    return RestoreValue(location, Widen(location.valueName), record, log, allowOverwrite);
}

}  // namespace pellaro
