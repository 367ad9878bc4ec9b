#include "monitor/RegistryKinds_win.h"

#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/StartupReader_win.h"
#include "monitor/LocationKey_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// A value is recorded with its type and raw data, then deleted, or given
// Windows' own data back where Windows needs it to log on.
RemovalResult RemoveValue(const StartupLocation& location, const TSuEntry& entry,
                          RemovalRecord record, const JournalFile& journal, TKLog* log,
                          bool wow64) {
    const LocationKey place = KeyOf(location, wow64);
    RegKey key = OpenLocationKey(place, kRemoveAccess);
    if (!key) {
        LogAdd(log, "Unable to open " + place.Text(), kLogInfo);
        return RemovalResult::kKept;
    }
    const std::wstring name = Widen(entry.Name);
    DWORD type = 0;
    if (!ReadRawValue(key.get(), name, type, record.data)) {
        LogAdd(log, std::string("Key/value not found ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        return RemovalResult::kGone;
    }
    // A warning may stay open for long, and a program may write its value
    // again meanwhile: what the user or the black list did not see is not
    // removed. The next scan judges it as the new entry it is.
    if ((type != REG_SZ && type != REG_EXPAND_SZ) ||
        StringOfRawData(record.data) != entry.Command) {
        LogAdd(log, "Changed since it was listed, not removed : " + EntryToLine(entry), kLogInfo);
        return RemovalResult::kKept;
    }
    record.type = type;
    record.view = place.view;
    JournalText loaded;
    if (!journal.Load(loaded, log)) return NotJournaled(entry, log);
    const RecordFirst recorded(journal, std::move(loaded), std::move(record));
    if (!recorded.Saved()) return NotJournaled(entry, log);
    // Without its shell or logon program Windows cannot log on: such a
    // value gets Windows' own data back and is never deleted.
    if (location.windowsDefault != WindowsDefault::kNone) {
        const std::string data = WindowsDefaultData(location.windowsDefault, SystemFolder());
        if (WriteStringValue(key.get(), name, data) != ERROR_SUCCESS) {
            LogAdd(log, "Unable to restore the default of " + entry.Name, kLogInfo);
            recorded.RemovalFailed();
            return RemovalResult::kKept;
        }
        LogAdd(log, "Default restored : " + entry.Name + " = " + data, kLogInfo);
        recorded.RemovalDone();
        return RemovalResult::kRemoved;
    }
    if (DeleteValue(key.get(), name) != ERROR_SUCCESS) {
        LogAdd(log,
               std::string("Unable to delete key/value ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        recorded.RemovalFailed();
        return RemovalResult::kKept;
    }
    recorded.RemovalDone();
    return RemovalResult::kRemoved;
}

// A value record back in its key and view, with its type and data; the key
// is made again when it went.
RestoreResult RestoreValue(const StartupLocation& location, const RemovalRecord& record, TKLog* log,
                           const AllowOverwrite& allowOverwrite) {
    // What the list showed is what the data holds: a record that says one
    // command and holds another is not put back.
    if (StringOfRawData(record.data) != record.command) {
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
    const std::wstring name = Widen(record.name);
    DWORD type = 0;
    std::string data;
    const bool exists = ReadRawValue(key.get(), name, type, data);
    const bool same = exists && type == record.type && data == record.data;
    if (exists && !same && !allowOverwrite(record)) return RestoreResult::kDeclined;
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    if (WriteRawValue(key.get(), name, record.type, record.data) != ERROR_SUCCESS) {
        LogAdd(log, "Unable to restore : " + EntryToLine(RecordEntry(record)), kLogInfo);
        return RestoreResult::kFailed;
    }
    return RestoreResult::kRestored;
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

RemovalResult KeyValuesKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                    RemovalRecord record, const JournalFile& journal, TKLog* log,
                                    bool wow64) const {
    return RemoveValue(location, entry, std::move(record), journal, log, wow64);
}

RestoreResult KeyValuesKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                     const JournalFile&, TKLog* log,
                                     const AllowOverwrite& allowOverwrite) const {
    return RestoreValue(location, record, log, allowOverwrite);
}

// The one named value: an entry when it holds a command, and for a value
// Windows needs, only when it is not Windows' own.
void OneValueKind::Read(const StartupLocation& location, bool wow64, TKLog* log,
                        RecurringProblems* problems, std::vector<std::string>& lines) const {
    const LocationKey place = KeyOf(location, wow64);
    RegKey key = OpenLocationKey(place, kReadAccess);
    if (!key) {
        LogProblem(log, problems, "Unable to open " + place.Text());
        return;
    }
    std::string data;
    if (ReadStringValue(key.get(), Widen(location.valueName), data, true) != StringValue::kFound ||
        TrimBlanksView(data).empty()) {
        return;
    }
    if (IsWindowsDefault(data, location.windowsDefault, SystemFolder())) return;
    lines.push_back(EntryToLine({location.tag, location.valueName, data}));
}

WatchTarget OneValueKind::Watch(const StartupLocation& location, bool wow64) const {
    return KeyWatch(location, wow64);
}

// Only the one value the row names is ever touched.
RemovalResult OneValueKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                   RemovalRecord record, const JournalFile& journal, TKLog* log,
                                   bool wow64) const {
    if (!SameTextAscii(entry.Name, location.valueName)) {
        LogAdd(log,
               "Refused to remove another value than " + std::string(location.valueName) + " : " +
                   entry.Name,
               kLogInfo);
        return RemovalResult::kKept;
    }
    return RemoveValue(location, entry, std::move(record), journal, log, wow64);
}

RestoreResult OneValueKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                    const JournalFile&, TKLog* log,
                                    const AllowOverwrite& allowOverwrite) const {
    return RestoreValue(location, record, log, allowOverwrite);
}

}  // namespace pellaro
