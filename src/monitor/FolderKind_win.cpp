#include "monitor/FolderKind_win.h"

#include <chrono>

#include "actions/FileUtils_win.h"
#include "actions/RemovalRules.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/StartupReader_win.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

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
                          const AllowOverwrite& allowOverwrite) {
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

}  // namespace

void FolderFileKind::Read(const StartupLocation& location, bool, TKLog* log,
                          RecurringProblems* problems, std::vector<std::string>& lines) const {
    ReadStartupFolder(location.tag, GetSpecialFolderPath(location.folder), log, lines, problems);
}

// A shortcut's target is read from the shortcut file, so its size and time
// say when it changed. (An advertised shortcut's program is asked of the
// installer, which the sign does not see; a change of the folder itself
// always reads it again.)
std::optional<std::string> FolderFileKind::Sign(const StartupLocation& location, bool,
                                                uint64_t settledBefore) const {
    const std::string folder = paths_.Path(location.folder, settledBefore);
    if (auto kept = signs_[location.tag].Kept(folder)) return kept;
    return WalkedSign(location, folder, settledBefore, nullptr, nullptr, nullptr);
}

// One walk where the folder is read anyway (the first scan, a notified
// change): its sign comes from the listing the lines were read from.
std::optional<std::string> FolderFileKind::ReadSigned(const StartupLocation& location, bool,
                                                      uint64_t settledBefore, TKLog* log,
                                                      RecurringProblems* problems,
                                                      std::vector<std::string>& lines) const {
    return WalkedSign(location, paths_.Path(location.folder, settledBefore), settledBefore, log,
                      problems, &lines);
}

// The watch's count is taken before the walk: a change during the walk
// makes the next sign a walk again.
std::optional<std::string> FolderFileKind::WalkedSign(const StartupLocation& location,
                                                      const std::string& folder,
                                                      uint64_t settledBefore, TKLog* log,
                                                      RecurringProblems* problems,
                                                      std::vector<std::string>* lines) const {
    WatchedSign& watched = signs_[location.tag];
    const unsigned changes = watched.Changes();
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::string> sign =
        lines ? ReadSignedStartupFolder(location.tag, folder, settledBefore, log, *lines, problems)
              : StartupFolderSign(folder, settledBefore);
    watched.Keep(changes, folder, sign,
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    return sign;
}

void FolderFileKind::ForgetKept() const {
    paths_ = StartupFolderPaths();
    for (auto& [tag, sign] : signs_) sign.Forget();
}

// The whole tree watched (FolderTreeWatch: under Wine, each folder with a
// watch of its own), since the poll trusts the watch. A Startup folder made later is watched from
// its parent.
WatchTarget FolderFileKind::Watch(const StartupLocation& location, bool) const {
    WatchTarget target;
    target.tag = location.tag;
    const std::string folder = GetSpecialFolderPath(location.folder, FolderLookUp::kEvenIfMissing);
    target.folder = Widen(folder);
    target.treeWatch = true;
    target.count = signs_[location.tag].Watched(folder);
    return target;
}

RemovalResult FolderFileKind::Remove(const StartupLocation& location, const TSuEntry& entry,
                                     RemovalRecord record, const JournalFile& journal, TKLog* log,
                                     bool) const {
    return RemoveFile(location, entry, std::move(record), journal, log);
}

RestoreResult FolderFileKind::Restore(const StartupLocation& location, const RemovalRecord& record,
                                      const JournalFile& journal, TKLog* log,
                                      const AllowOverwrite& allowOverwrite) const {
    return RestoreFile(location, record, journal, log, allowOverwrite);
}

}  // namespace pellaro
