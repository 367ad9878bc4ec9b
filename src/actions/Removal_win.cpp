#include "actions/Removal_win.h"

#include <algorithm>
#include <cstdio>

#include "actions/FileUtils_win.h"
#include "actions/RemovalRules.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

std::string NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

HKEY RootOf(const StartupLocation& location) {
    return location.root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The Startup folder of a folder location, with its backslash; empty when
// the shell does not know it.
std::string StartupFolderOf(const StartupLocation& location) {
    std::string folder = GetSpecialFolderPath(location.folder);
    if (!folder.empty() && !folder.ends_with('\\')) folder += '\\';
    return folder;
}

// Makes every missing folder of the path's folder part.
void MakeFoldersFor(const std::string& path) {
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        WideCreateDirectory(path.substr(0, at));
    }
}

// A removal's record, written before anything is removed. Until the
// removal is done, the journal as it was can be put back whole: the record
// it replaced returns, and the files of the records that fell out are
// deleted only once the removal has succeeded.
class RecordFirst {
public:
    RecordFirst(const JournalFile& journal, std::vector<RemovalRecord> loaded, RemovalRecord record)
        : journal_(journal), before_(std::move(loaded)) {
        std::vector<RemovalRecord> after = before_;
        dropped_ = AddToJournal(after, std::move(record));
        saved_ = journal_.Save(after);
    }
    bool Saved() const { return saved_; }
    void RemovalDone() const {
        for (const RemovalRecord& old : dropped_) {
            if (old.IsFile()) WideDeleteFile(journal_.RemovedFolder() + old.movedFile);
        }
    }
    void RemovalFailed() const { journal_.Save(before_); }

private:
    const JournalFile& journal_;
    std::vector<RemovalRecord> before_;
    std::vector<RemovalRecord> dropped_;
    bool saved_ = false;
};

RemovalResult NotJournaled(const TSuEntry& entry, TKLog* log) {
    LogAdd(log, "Unable to record the removal, nothing removed : " + EntryToLine(entry), kLogError);
    return RemovalResult::kNotJournaled;
}

RemovalResult RemoveValue(const StartupLocation& location, const TSuEntry& entry,
                          RemovalRecord record, const JournalFile& journal, TKLog* log,
                          bool wow64) {
    const HKEY root = RootOf(location);
    RegKey key = OpenKey(root, location.keyPath, RemovalKeyAccess(wow64));
    if (!key) {
        LogAdd(log,
               std::string("Unable to open ") + RootKeyShortName(root) + "\\" + location.keyPath,
               kLogInfo);
        return RemovalResult::kKept;
    }
    if (location.kind == LocationKind::kRegistryValue &&
        !SameTextAscii(entry.Name, location.valueName)) {
        LogAdd(log,
               "Refused to remove another value than " + std::string(location.valueName) + " : " +
                   entry.Name,
               kLogInfo);
        return RemovalResult::kKept;
    }
    const std::wstring name = Widen(entry.Name);
    DWORD type = 0;
    if (!ReadRawValue(key.get(), name, type, record.data)) {
        LogAdd(log, std::string("Key/value not found ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        return RemovalResult::kRemoved;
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
    record.view = NativeView(wow64);
    const RecordFirst recorded(journal, journal.Load(log), std::move(record));
    if (!recorded.Saved()) return NotJournaled(entry, log);
    // Without its shell or logon program Windows cannot log on: such a
    // value gets Windows' own data back and is never deleted.
    if (location.windowsDefault != WindowsDefault::kNone) {
        const std::wstring data =
            Widen(WindowsDefaultData(location.windowsDefault, SystemFolder()));
        if (RegSetValueExW(
                key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
            LogAdd(log, "Unable to restore the default of " + entry.Name, kLogInfo);
            recorded.RemovalFailed();
            return RemovalResult::kKept;
        }
        LogAdd(log, "Default restored : " + entry.Name + " = " + Narrow(data), kLogInfo);
        recorded.RemovalDone();
        return RemovalResult::kRemoved;
    }
    if (RegDeleteValueW(key.get(), name.c_str()) != ERROR_SUCCESS) {
        LogAdd(log,
               std::string("Unable to delete key/value ") + location.keyPath + "/" + entry.Name,
               kLogInfo);
        recorded.RemovalFailed();
        return RemovalResult::kKept;
    }
    recorded.RemovalDone();
    return RemovalResult::kRemoved;
}

// The moved file of an earlier removal from the same place with these very
// bytes, or empty: that copy serves this removal too, so a program that
// drops its file again and again leaves one copy and one record.
std::string EarlierCopy(const std::vector<RemovalRecord>& records, const RemovalRecord& record,
                        const std::string& path, const JournalFile& journal) {
    for (auto earlier = records.rbegin(); earlier != records.rend(); ++earlier) {
        if (!earlier->IsFile()) continue;
        RemovalRecord again = record;
        again.movedFile = earlier->movedFile;
        if (SameRemoval(*earlier, again) &&
            SameFileBytes(path, journal.RemovedFolder() + earlier->movedFile)) {
            return earlier->movedFile;
        }
    }
    return {};
}

// Deletes a file whose bytes are kept elsewhere; a read-only one too, as a
// move would take it.
bool DeleteKeptFile(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (DeleteFileW(wide.c_str())) return true;
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(wide.c_str(), attributes);
    return false;
}

// A Startup-folder entry: the file its name stands for inside the folder,
// and only there, moved into the "Removed" folder under a unique name.
RemovalResult RemoveFile(const StartupLocation& location, const TSuEntry& entry,
                         RemovalRecord record, const JournalFile& journal, TKLog* log) {
    if (!IsSafeStartupName(entry.Name)) {
        LogAdd(log, "Refused to delete outside the Startup folder : " + entry.Name, kLogInfo);
        return RemovalResult::kKept;
    }
    const std::string folder = StartupFolderOf(location);
    if (folder.empty()) {
        LogAdd(log, "Startup folder not found, nothing deleted : " + entry.Name, kLogInfo);
        return RemovalResult::kKept;
    }
    const std::string path = folder + entry.Name;
    FsRedirectionOff redirectionOff;
    if (!WideFileExists(path)) return RemovalResult::kRemoved;
    std::vector<RemovalRecord> records = journal.Load(log);
    record.movedFile = EarlierCopy(records, record, path, journal);
    if (record.IsFile()) {
        const RecordFirst recorded(journal, std::move(records), std::move(record));
        if (!recorded.Saved()) return NotJournaled(entry, log);
        if (!DeleteKeptFile(path)) {
            LogAdd(log, "Failed to delete : " + path, kLogInfo);
            recorded.RemovalFailed();
            return RemovalResult::kKept;
        }
        recorded.RemovalDone();
        return RemovalResult::kRemoved;
    }
    std::vector<std::string> taken;
    for (const RemovalRecord& other : records) taken.push_back(other.movedFile);
    std::string moved = UniqueMovedName(entry.Name, taken);
    while (WideFileExists(journal.RemovedFolder() + moved)) {
        taken.push_back(moved);
        moved = UniqueMovedName(entry.Name, taken);
    }
    record.movedFile = moved;
    const RecordFirst recorded(journal, std::move(records), std::move(record));
    if (!recorded.Saved()) return NotJournaled(entry, log);
    const std::string target = journal.RemovedFolder() + moved;
    MakeFoldersFor(target);
    if (!MoveFileExW(Widen(path).c_str(), Widen(target).c_str(), MOVEFILE_COPY_ALLOWED)) {
        LogAdd(log, "Failed to delete : " + path, kLogInfo);
        WideDeleteFile(target);  // what a copy to another drive left of it; the name was free
        recorded.RemovalFailed();
        return RemovalResult::kKept;
    }
    recorded.RemovalDone();
    return RemovalResult::kRemoved;
}

}  // namespace

std::vector<RemovalRecord> JournalFile::Load(TKLog* log) const {
    std::string text;
    if (!ReadFileBytes(Path(), text)) return {};
    JournalText journal = ParseJournalText(text);
    if (journal.damaged > 0) {
        LogAdd(log,
               "Removal journal : " + std::to_string(journal.damaged) + " damaged records skipped",
               kLogInfo);
    }
    return std::move(journal.records);
}

bool JournalFile::Save(const std::vector<RemovalRecord>& records) const {
    return WriteFileAtomically(Path(), JournalToText(records));
}

bool JournalFile::Forget(const std::vector<RemovalRecord>& forgotten, TKLog* log) const {
    std::vector<RemovalRecord> records = Load(log);
    std::erase_if(records, [&](const RemovalRecord& record) {
        return std::find(forgotten.begin(), forgotten.end(), record) != forgotten.end();
    });
    if (!Save(records)) return false;
    for (const RemovalRecord& gone : forgotten) {
        if (gone.IsFile()) WideDeleteFile(RemovedFolder() + gone.movedFile);
    }
    return true;
}

REGSAM RemovalKeyAccess(bool wow64) {
    return wow64 ? (KEY_READ | KEY_SET_VALUE | NativeView(wow64)) : KEY_ALL_ACCESS;
}

TSuEntry RecordEntry(const RemovalRecord& record) {
    return {record.location, record.name, record.command};
}

RemovalResult RemoveEntry(const TSuEntry& entry, RemovalReason reason, const JournalFile& journal,
                          TKLog* log, bool wow64) {
    LogAdd(log, "Removing : " + EntryToLine(entry), kLogInfo);
    const StartupLocation* location = FindLocation(entry.Location);  // exact tag
    if (!location) return RemovalResult::kKept;
    RemovalRecord record;
    record.time = NowText();
    record.reason = reason;
    record.location = entry.Location;
    record.name = entry.Name;
    record.command = entry.Command;
    if (location->kind == LocationKind::kFolder) {
        return RemoveFile(*location, entry, std::move(record), journal, log);
    }
    return RemoveValue(*location, entry, std::move(record), journal, log, wow64);
}

RestoreResult RestoreRecord(const RemovalRecord& record, const JournalFile& journal, TKLog* log,
                            const std::function<bool(const RemovalRecord&)>& allowOverwrite) {
    const StartupLocation* location = FindLocation(record.location);
    if (!location) return RestoreResult::kFailed;
    const auto logRestoring = [&] {
        LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    };
    if (location->kind == LocationKind::kFolder) {
        const std::string folder = StartupFolderOf(*location);
        if (folder.empty() || !IsSafeStartupName(record.name)) return RestoreResult::kFailed;
        const std::string path = folder + record.name;
        FsRedirectionOff redirectionOff;
        if (WideFileExists(path) && !allowOverwrite(record)) return RestoreResult::kDeclined;
        logRestoring();
        MakeFoldersFor(path);
        if (!MoveFileExW(Widen(journal.RemovedFolder() + record.movedFile).c_str(),
                         Widen(path).c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)) {
            LogAdd(log, "Unable to restore : " + path, kLogInfo);
            return RestoreResult::kFailed;
        }
    } else {
        const HKEY root = RootOf(*location);
        RegKey key =
            CreateKey(root, location->keyPath, KEY_QUERY_VALUE | KEY_SET_VALUE | record.view);
        if (!key) {
            LogAdd(
                log,
                std::string("Unable to open ") + RootKeyShortName(root) + "\\" + location->keyPath,
                kLogInfo);
            return RestoreResult::kFailed;
        }
        const std::wstring name = Widen(record.name);
        DWORD type = 0;
        std::string data;
        const bool exists = ReadRawValue(key.get(), name, type, data);
        const bool same = exists && type == record.type && data == record.data;
        if (exists && !same && !allowOverwrite(record)) return RestoreResult::kDeclined;
        logRestoring();
        if (RegSetValueExW(key.get(), name.c_str(), 0, record.type,
                           reinterpret_cast<const BYTE*>(record.data.data()),
                           static_cast<DWORD>(record.data.size())) != ERROR_SUCCESS) {
            LogAdd(log, "Unable to restore : " + EntryToLine(RecordEntry(record)), kLogInfo);
            return RestoreResult::kFailed;
        }
    }
    journal.Forget({record}, log);  // a moved file is back in its place: nothing to delete
    return RestoreResult::kRestored;
}

}  // namespace pellaro
