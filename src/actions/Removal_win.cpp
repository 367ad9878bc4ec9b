#include "actions/Removal_win.h"

#include <algorithm>
#include <cstdio>

#include "actions/FileUtils_win.h"
#include "actions/RemovalRules.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/LocationKey_win.h"
#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/FolderWalk.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Whether a record still names this moved file: a copy two records share
// (only a hand-edited journal has such) stays while one of them does.
bool NamesMovedFile(const std::vector<RemovalRecord>& records, const std::string& movedFile) {
    return std::any_of(records.begin(), records.end(), [&](const RemovalRecord& r) {
        return r.IsFile() && SameTextAscii(r.movedFile, movedFile);
    });
}

std::string NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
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
// deleted only once the removal has succeeded. A removal the journal
// already holds among its recent records writes nothing.
class RecordFirst {
public:
    RecordFirst(const JournalFile& journal, JournalText loaded, RemovalRecord record)
        : journal_(journal), before_(std::move(loaded)) {
        if (HoldsRecentRemoval(before_.records, record)) {
            saved_ = true;
            return;
        }
        JournalText after = before_;
        dropped_ = AddToJournal(after.records, std::move(record));
        saved_ = journal_.Save(after);
        written_ = saved_;
        kept_ = std::move(after.records);
    }
    bool Saved() const { return saved_; }
    void RemovalDone() const {
        for (const RemovalRecord& old : dropped_) {
            if (old.IsFile() && !NamesMovedFile(kept_, old.movedFile)) {
                WideDeleteFile(journal_.RemovedFolder() + old.movedFile);
            }
        }
    }
    void RemovalFailed() const {
        if (written_) journal_.Save(before_);
    }

private:
    const JournalFile& journal_;
    JournalText before_;
    std::vector<RemovalRecord> dropped_;
    std::vector<RemovalRecord> kept_;
    bool saved_ = false;
    bool written_ = false;
};

RemovalResult NotJournaled(const TSuEntry& entry, TKLog* log) {
    LogAdd(log, "Unable to record the removal, nothing removed : " + EntryToLine(entry), kLogError);
    return RemovalResult::kNotJournaled;
}

RemovalResult RemoveValue(const StartupLocation& location, const TSuEntry& entry,
                          RemovalRecord record, const JournalFile& journal, TKLog* log,
                          bool wow64) {
    const LocationKey place = KeyOf(location, wow64);
    RegKey key = OpenLocationKey(place, kRemoveAccess);
    if (!key) {
        LogAdd(log, "Unable to open " + place.Text(), kLogInfo);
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
        const std::wstring data =
            Widen(WindowsDefaultData(location.windowsDefault, SystemFolder()));
        const std::string_view bytes(reinterpret_cast<const char*>(data.c_str()),
                                     (data.size() + 1) * sizeof(wchar_t));
        if (WriteRawValue(key.get(), name, REG_SZ, bytes) != ERROR_SUCCESS) {
            LogAdd(log, "Unable to restore the default of " + entry.Name, kLogInfo);
            recorded.RemovalFailed();
            return RemovalResult::kKept;
        }
        LogAdd(log, "Default restored : " + entry.Name + " = " + Narrow(data), kLogInfo);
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

// A path in its long-path form, so that a name Windows would take for a
// device ("nul.bat", "con.txt") or trim ("tool.lnk.") addresses the very
// file the folder listed.
std::string ExactPath(const std::string& path) { return Narrow(LongPathForm(path)); }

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
    const std::string path = ExactPath(folder + entry.Name);
    FsRedirectionOff redirectionOff;
    if (!WideFileExists(path)) {
        LogAdd(log, "File not found : " + folder + entry.Name, kLogInfo);
        return RemovalResult::kGone;
    }
    JournalText loaded;
    if (!journal.Load(loaded, log)) return NotJournaled(entry, log);
    record.movedFile = EarlierCopy(loaded.records, record, path, journal);
    if (record.IsFile()) {
        const RecordFirst recorded(journal, std::move(loaded), std::move(record));
        if (!recorded.Saved()) return NotJournaled(entry, log);
        if (!DeleteKeptFile(path)) {
            LogAdd(log, "Failed to delete : " + folder + entry.Name, kLogInfo);
            recorded.RemovalFailed();
            return RemovalResult::kKept;
        }
        recorded.RemovalDone();
        return RemovalResult::kRemoved;
    }
    std::vector<std::string> taken;
    for (const RemovalRecord& other : loaded.records) taken.push_back(other.movedFile);
    std::string moved = UniqueMovedName(entry.Name, taken);
    while (WideFileExists(ExactPath(journal.RemovedFolder() + moved))) {
        taken.push_back(moved);
        moved = UniqueMovedName(entry.Name, taken);
    }
    record.movedFile = moved;
    const RecordFirst recorded(journal, std::move(loaded), std::move(record));
    if (!recorded.Saved()) return NotJournaled(entry, log);
    const std::string target = journal.RemovedFolder() + moved;
    MakeFoldersFor(target);
    if (!MoveFileExW(Widen(path).c_str(), LongPathForm(target).c_str(), MOVEFILE_COPY_ALLOWED)) {
        LogAdd(log, "Failed to delete : " + folder + entry.Name, kLogInfo);
        // What a copy to another drive left of it; the name was free.
        DeleteFileW(LongPathForm(target).c_str());
        recorded.RemovalFailed();
        return RemovalResult::kKept;
    }
    recorded.RemovalDone();
    return RemovalResult::kRemoved;
}

// A file record's copy back in its Startup folder, which is made again when
// it went meanwhile. The same bytes there already need no question.
RestoreResult RestoreFile(const StartupLocation& location, const RemovalRecord& record,
                          const JournalFile& journal, TKLog* log,
                          const std::function<bool(const RemovalRecord&)>& allowOverwrite) {
    std::string folder = GetSpecialFolderPath(location.folder, FolderLookUp::kEvenIfMissing);
    if (folder.empty()) {
        LogAdd(log, "Startup folder not found, nothing restored : " + record.name, kLogInfo);
        return RestoreResult::kFailed;
    }
    if (!folder.ends_with('\\')) folder += '\\';
    const std::string path = folder + record.name;
    const std::string copy = ExactPath(journal.RemovedFolder() + record.movedFile);
    bool copyLost = false;
    bool otherThere = false;
    {
        FsRedirectionOff redirectionOff;
        copyLost = !WideFileExists(copy);
        otherThere =
            !copyLost && WideFileExists(ExactPath(path)) && !SameFileBytes(ExactPath(path), copy);
    }
    if (copyLost) {
        LogAdd(log, "Unable to restore, its copy is lost : " + path, kLogInfo);
        return RestoreResult::kFailed;
    }
    // The question runs a message loop, in which every handler of the
    // program runs and DLLs load: never with redirection off.
    if (otherThere && !allowOverwrite(record)) return RestoreResult::kDeclined;
    LogAdd(log, "Restoring : " + EntryToLine(RecordEntry(record)), kLogInfo);
    FsRedirectionOff redirectionOff;
    MakeFoldersFor(path);
    if (!MoveFileExW(Widen(copy).c_str(), LongPathForm(path).c_str(),
                     MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)) {
        LogAdd(log, "Unable to restore : " + path, kLogInfo);
        return RestoreResult::kFailed;
    }
    return RestoreResult::kRestored;
}

// A value record back in its key and view, with its type and data; the key
// is made again when it went.
RestoreResult RestoreValue(const StartupLocation& location, const RemovalRecord& record, TKLog* log,
                           const std::function<bool(const RemovalRecord&)>& allowOverwrite) {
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

bool JournalFile::Load(JournalText& journal, TKLog* log) const {
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(Widen(Path()).c_str(), GetFileExInfoStandard, &info)) {
        cached_.reset();
        journal = {};
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    }
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const uint64_t time = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
    if (cached_ && cached_->size == size && cached_->time == time) {
        journal = cached_->journal;
        return true;
    }
    std::string text;
    if (!ReadFileBytes(Path(), text)) {
        LogAdd(log, "Removal journal : unable to read " + Path(), kLogError);
        return false;
    }
    JournalText parsed = ParseJournalText(text);
    if (!parsed.named) {
        // Not a journal this version can read: kept aside whole, and a new
        // one begins.
        std::vector<std::string> taken;
        std::string aside = BackupPath();
        while (WideFileExists(aside)) {
            taken.push_back(aside);
            aside = UniqueMovedName(BackupPath(), taken);
        }
        if (!MoveFileExW(Widen(Path()).c_str(), Widen(aside).c_str(), 0)) {
            LogAdd(log, "Removal journal : not readable, and unable to keep it aside : " + Path(),
                   kLogError);
            return false;
        }
        LogAdd(log, "Removal journal : not readable, kept aside as " + aside, kLogError);
        cached_.reset();
        journal = {};
        return true;
    }
    if (parsed.damaged.size() != damagedLogged_ && !parsed.damaged.empty()) {
        LogAdd(log,
               "Removal journal : " + std::to_string(parsed.damaged.size()) +
                   " damaged records skipped",
               kLogInfo);
    }
    damagedLogged_ = parsed.damaged.size();
    cached_ = Cached{size, time, parsed};
    journal = std::move(parsed);
    return true;
}

std::vector<RemovalRecord> JournalFile::Records(TKLog* log) const {
    JournalText journal;
    Load(journal, log);
    return std::move(journal.records);
}

bool JournalFile::Save(const JournalText& journal) const {
    cached_.reset();
    return WriteFileAtomically(Path(), JournalToText(journal));
}

bool JournalFile::Forget(const std::vector<RemovalRecord>& forgotten, TKLog* log) const {
    JournalText journal;
    if (!Load(journal, log)) return false;
    std::vector<RemovalRecord> gone;
    std::erase_if(journal.records, [&](const RemovalRecord& record) {
        const bool forget =
            std::find(forgotten.begin(), forgotten.end(), record) != forgotten.end();
        if (forget) gone.push_back(record);
        return forget;
    });
    if (!Save(journal)) return false;
    // Only what the journal held, and checked, is deleted.
    for (const RemovalRecord& record : gone) {
        if (record.IsFile() && !NamesMovedFile(journal.records, record.movedFile)) {
            DeleteFileW(LongPathForm(RemovedFolder() + record.movedFile).c_str());
        }
    }
    return true;
}

bool JournalFile::CopyExists(const RemovalRecord& record) const {
    return record.IsFile() && WideFileExists(ExactPath(RemovedFolder() + record.movedFile));
}

void JournalFile::LogUnnamedFiles(TKLog* log) const {
    const std::vector<RemovalRecord> records = Records(log);
    std::vector<std::string> unnamed;
    WalkFolder(RemovedFolder(), true, [&](const FolderEntry& entry) {
        if (!entry.IsFolder() && !NamesMovedFile(records, entry.relative)) {
            unnamed.push_back(entry.relative);
        }
        return true;
    });
    for (const std::string& name : unnamed) {
        LogAdd(log, "Removal journal : no record names " + RemovedFolder() + name, kLogInfo);
    }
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
    if (const std::string fault = RecordFault(record); !fault.empty()) {
        LogAdd(log, "Removal journal : damaged record not restored (" + fault + ")", kLogError);
        return RestoreResult::kFailed;
    }
    const StartupLocation& location = *FindLocation(record.location);
    const RestoreResult result = location.kind == LocationKind::kFolder
                                     ? RestoreFile(location, record, journal, log, allowOverwrite)
                                     : RestoreValue(location, record, log, allowOverwrite);
    // A moved file is back in its place: forgetting deletes nothing.
    if (result == RestoreResult::kRestored) journal.Forget({record}, log);
    return result;
}

}  // namespace pellaro
