/*
 * Reads Windows startup locations into entry lines. Run keys are read with one value enumeration.
 * Startup folders are walked without entering set-aside subfolders, and a shortcut gives its
 * target. The same folder walk can also build a sign text from each entry's relative path, size,
 * write time and attributes, which is withheld when any entry was written after the settled bound.
 * The three folder functions only choose whether lines, a sign or both come from that one walk,
 * while EntryLaunch and PlantedProgram turn an entry back into what Windows would start.
 */
#include "monitor/StartupReader_win.h"

#include <algorithm>

#include "actions/FileUtils_win.h"
#include "actions/Shortcut_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/LocationKey_win.h"
#include "win32/FolderWalk.h"
#include "monitor/PloFct.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// A folder whose name without extension is "AutorunsDisabled", ASCII case ignored, counts as set
// aside: it is skipped as a Startup folder and never walked into.
bool IsSetAside(const std::string& folder) {
    return SameTextAscii(FileNameWithoutExt(folder), "AutorunsDisabled");
}

// One file of a Startup folder: a shortcut stands for its target; a
// "desktop.ini" and its like are no entry.
void ReadFolderFile(const std::string& tag, const FolderEntry& file, TKLog* log,
                    std::vector<std::string>& lines, RecurringProblems* problems) {
    // Only the extension of the bare file name decides: ".ini" files give nothing, any other
    // non-".lnk" file is listed with its own path, and a shortcut with its target.
    const std::string extension = FileExtension(Narrow(file.data.cFileName));
    if (SameTextAscii(extension, ".ini")) return;
    if (!SameTextAscii(extension, ".lnk")) {
        lines.push_back(EntryToLine({tag, file.relative, file.path}));
        return;
    }
    std::string target;
    // An unreadable shortcut is logged and gives no line; an empty target likewise gives none,
    // with no log.
    try {
        target = ShortcutTarget(file.path);
    } catch (const std::exception&) {
        LogProblem(log, problems, "Unable to read shortcut : " + file.path);
        return;
    }
    if (!target.empty()) lines.push_back(EntryToLine({tag, file.relative, target}));
}

}  // namespace

void AppendStringValues(const std::string& tag, HKEY key, const std::string& keyText,
                        const std::vector<std::wstring>& names, TKLog* log,
                        std::vector<std::string>& lines) {
    for (const std::wstring& name : names) {
        std::string data;
        switch (ReadStringValue(key, name, data, true)) {
            case StringValue::kFound:
                lines.push_back(EntryToLine({tag, Narrow(name), data}));
                break;
            case StringValue::kMissing:
                LogAdd(log, "Unable to read " + keyText + Narrow(name), kLogInfo);
                break;
            // Values of other types are skipped without a log line, unlike a missing one.
            case StringValue::kOtherType: break;
        }
    }
}

// One pass over the values, data included; only a value too large for the
// buffer is read again on its own (and may have gone by then).
void ReadRunKey(const std::string& tag, HKEY root, const std::string& keyPath, bool wow64,
                TKLog* log, std::vector<std::string>& lines, RecurringProblems* problems) {
    const LocationKey place{root, keyPath, NativeView(wow64)};
    const std::string keyText = place.Text();
    LocationReadKey key(place);
    if (!key) {
        LogProblem(log, problems, "Unable to open " + keyText);
        return;
    }
    // Lines gather in `read` and are appended to `lines` only after the read finishes, and a retry
    // clears `read` first, so the two passes never both add lines.
    std::vector<std::string> read;
    const auto readValues = [&] {
        read.clear();
        return ForEachValue(
            key.get(), [&](std::wstring_view name, DWORD type, std::string_view data, bool whole) {
                // A value whose data did not fit is read again by name; if it has gone meanwhile,
                // AppendStringValues logs it and adds nothing.
                if (!whole) {
                    AppendStringValues(tag, key.get(), keyText, {std::wstring(name)}, log, read);
                    return;
                }
                // Windows runs REG_EXPAND_SZ values too, with their variables
                // expanded; they are listed as stored, so that their lines stay
                // stable.
                if (type != REG_SZ && type != REG_EXPAND_SZ) return;
                read.push_back(EntryToLine({tag, Narrow(name), StringOfRawData(data)}));
            });
    };
    // When the enumeration fails and the key can be reopened, everything is read again from
    // scratch; if it cannot be reopened, what the first pass gathered is still appended.
    if (!readValues() && key.ReopenHeld()) readValues();
    lines.insert(lines.end(), read.begin(), read.end());
}

namespace {

// Drops one trailing backslash only from paths longer than three characters, so "C:\" stays whole
// while "C:\Startup\" becomes "C:\Startup".
std::string WithoutTrailingSlash(const std::string& folderPath) {
    return folderPath.size() > 3 && folderPath.ends_with('\\')
               ? folderPath.substr(0, folderPath.size() - 1)
               : folderPath;
}

// A Startup folder's sign as its walk goes: each entry's path below it,
// size, last-write time and attributes.
class FolderSign {
public:
    FolderSign(std::string folder, uint64_t settledBefore)
        : text_(std::move(folder)), settledBefore_(settledBefore) {}
    void Add(const FolderEntry& entry) {
        const uint64_t written = FileTimeNumber(entry.data.ftLastWriteTime);
        // Once one entry is newer than the bound, `settled_` stays false for the rest of the walk
        // and Text gives none.
        settled_ = settled_ && written <= settledBefore_;
        // The size joins both halves, for example high 1 and low 5 give 4294967301.
        text_ += '\n' + entry.relative + ' ' +
                 std::to_string((static_cast<uint64_t>(entry.data.nFileSizeHigh) << 32) |
                                entry.data.nFileSizeLow) +
                 ' ' + std::to_string(written) + ' ' + std::to_string(entry.data.dwFileAttributes);
    }
    std::optional<std::string> Text() && {
        if (!settled_) return std::nullopt;
        return std::move(text_);
    }

private:
    std::string text_;
    uint64_t settledBefore_;
    bool settled_ = true;
};

// Walks a Startup folder and the subfolders that are not set aside, a sign
// of them (when asked for) and their entry lines (when given) in one walk.
std::optional<std::string> WalkStartupFolder(const std::string& tag, const std::string& folderPath,
                                             std::optional<uint64_t> signSettledBefore, TKLog* log,
                                             std::vector<std::string>* lines,
                                             RecurringProblems* problems) {
    // "none" and "missing <folder>" serve as signs too, so an absent folder compares equal from
    // scan to scan and its appearance changes the sign.
    if (folderPath.empty()) return "none";
    if (lines) LoadInstallerFunctions();
    // File-system redirection stays off for the whole walk, until this object leaves scope at
    // return.
    FsRedirectionOff redirectionOff;
    const std::string folder = WithoutTrailingSlash(folderPath);
    if (!WideDirectoryExists(folder) || IsSetAside(folder)) return "missing " + folder;
    std::optional<FolderSign> sign;
    if (signSettledBefore) sign.emplace(folder, *signSettledBefore);
    // Returning true descends into a subfolder; a set-aside subfolder still adds its own line to
    // the sign, but nothing below it is walked.
    WalkFolder(folder, true, [&](const FolderEntry& entry) {
        if (sign) sign->Add(entry);
        if (entry.IsFolder()) return !IsSetAside(entry.path);
        if (lines) ReadFolderFile(tag, entry, log, *lines, problems);
        return false;
    });
    // With no sign asked for the result is none, which ReadStartupFolder discards.
    if (!sign) return std::nullopt;
    return std::move(*sign).Text();
}

}  // namespace

std::optional<std::string> StartupFolderSign(const std::string& folderPath,
                                             uint64_t settledBefore) {
    // No tag, log, lines or problems: only the sign is built.
    return WalkStartupFolder({}, folderPath, settledBefore, nullptr, nullptr, nullptr);
}

void ReadStartupFolder(const std::string& tag, const std::string& folderPath, TKLog* log,
                       std::vector<std::string>& lines, RecurringProblems* problems) {
    WalkStartupFolder(tag, folderPath, std::nullopt, log, &lines, problems);
}

std::optional<std::string> ReadSignedStartupFolder(const std::string& tag,
                                                   const std::string& folderPath,
                                                   uint64_t settledBefore, TKLog* log,
                                                   std::vector<std::string>& lines,
                                                   RecurringProblems* problems) {
    return WalkStartupFolder(tag, folderPath, settledBefore, log, &lines, problems);
}

SplitCommandLine EntryLaunch(const TSuEntry& entry) {
    const StartupLocation* location = FindLocation(entry.Location);
    // Folder entries and entries of an unknown location are launched as the file itself, looked up
    // in the common and user Startup folders, with empty parameters.
    if (!location || location->kind == LocationKind::kFolder) {
        return {EntryLaunchPath(entry, GetSpecialFolderPath(KnownFolder::kStartupCommon),
                                GetSpecialFolderPath(KnownFolder::kStartupUser)),
                ""};
    }
    // Whether a candidate path exists decides where an unquoted command splits, so the check runs
    // with redirection off to see the native system folder.
    return SplitCommand(ExpandVariables(entry.Command), [](const std::string& path) {
        FsRedirectionOff redirectionOff;  // a path into the 64-bit system folder
        return WideFileExists(path);
    });
}

std::string PlantedProgram(const TSuEntry& entry) {
    const StartupLocation* location = FindLocation(entry.Location);
    // A Startup file has no command line that another program could shadow.
    if (!location || location->kind == LocationKind::kFolder) return {};
    SplitCommandLine launch = EntryLaunch(entry);
    return launch.shadowed ? std::move(launch.file) : std::string();
}

}  // namespace pellaro
