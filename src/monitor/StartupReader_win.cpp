#include "monitor/StartupReader_win.h"

#include <algorithm>

#include "actions/FileUtils_win.h"
#include "actions/Shortcut_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/EntryKind_win.h"
#include "monitor/LocationKey_win.h"
#include "win32/FolderWalk.h"
#include "monitor/PloFct.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

bool IsSetAside(const std::string& folder) {
    return SameTextAscii(FileNameWithoutExt(folder), "AutorunsDisabled");
}

// One file of a Startup folder: a shortcut stands for its target; a
// "desktop.ini" and its like are no entry.
void ReadFolderFile(const std::string& tag, const FolderEntry& file, TKLog* log,
                    std::vector<std::string>& lines, RecurringProblems* problems) {
    const std::string extension = FileExtension(Narrow(file.data.cFileName));
    if (SameTextAscii(extension, ".ini")) return;
    if (!SameTextAscii(extension, ".lnk")) {
        lines.push_back(EntryToLine({tag, file.relative, file.path}));
        return;
    }
    std::string target;
    try {
        target = ShortcutTarget(file.path);
    } catch (const std::exception&) {
        LogProblem(log, problems, "Unable to read shortcut : " + file.path);
        return;
    }
    if (!target.empty()) lines.push_back(EntryToLine({tag, file.relative, target}));
}

}  // namespace

void LogProblem(TKLog* log, RecurringProblems* problems, const std::string& text) {
    if (!problems || problems->IsNew(text)) LogAdd(log, text, kLogInfo);
}

// Two locations of one key meet the same problem in one scan: logged once.
bool RecurringProblems::IsNew(const std::string& problem) {
    return current_.insert(problem).second && !previous_.contains(problem);
}

void RecurringProblems::EndScan() {
    previous_ = std::move(current_);
    current_.clear();
}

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
    RegKey key = OpenLocationKey(place, kReadAccess);
    if (!key) {
        LogProblem(log, problems, "Unable to open " + keyText);
        return;
    }
    ForEachValue(
        key.get(), [&](std::wstring_view name, DWORD type, std::string_view data, bool whole) {
            if (!whole) {
                AppendStringValues(tag, key.get(), keyText, {std::wstring(name)}, log, lines);
                return;
            }
            // Windows runs REG_EXPAND_SZ values too, with their variables
            // expanded; they are listed as stored, so that their lines stay
            // stable.
            if (type != REG_SZ && type != REG_EXPAND_SZ) return;
            lines.push_back(EntryToLine({tag, Narrow(name), StringOfRawData(data)}));
        });
}

void ReadStartupFolder(const std::string& tag, const std::string& folderPath, TKLog* log,
                       std::vector<std::string>& lines, RecurringProblems* problems) {
    if (folderPath.empty()) return;
    LoadInstallerFunctions();
    FsRedirectionOff redirectionOff;
    const std::string folder = folderPath.size() > 3 && folderPath.ends_with('\\')
                                   ? folderPath.substr(0, folderPath.size() - 1)
                                   : folderPath;
    if (!WideDirectoryExists(folder) || IsSetAside(folder)) return;
    WalkFolder(folder, true, [&](const FolderEntry& entry) {
        if (entry.IsFolder()) return !IsSetAside(entry.path);
        ReadFolderFile(tag, entry, log, lines, problems);
        return false;
    });
}

SplitCommandLine EntryLaunch(const TSuEntry& entry) {
    const StartupLocation* location = FindLocation(entry.Location);
    if (!location || location->kind == LocationKind::kFolder) {
        return {EntryLaunchPath(entry, GetSpecialFolderPath(KnownFolder::kStartupCommon),
                                GetSpecialFolderPath(KnownFolder::kStartupUser)),
                ""};
    }
    const std::wstring command = Widen(entry.Command);
    std::wstring expanded(32768, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(command.c_str(), expanded.data(),
                                                   static_cast<DWORD>(expanded.size()));
    expanded.resize(length > 0 && length <= expanded.size() ? length - 1 : 0);
    return SplitCommand(length > 0 ? Narrow(expanded) : entry.Command, [](const std::string& path) {
        FsRedirectionOff redirectionOff;  // a path into the 64-bit system folder
        return WideFileExists(path);
    });
}

std::string PlantedProgram(const TSuEntry& entry) {
    const StartupLocation* location = FindLocation(entry.Location);
    if (!location || location->kind == LocationKind::kFolder) return {};
    SplitCommandLine launch = EntryLaunch(entry);
    return launch.shadowed ? std::move(launch.file) : std::string();
}

namespace {

// A key Windows shares between the two views shows the same values in both:
// from `first` on, the lines that the native twin's tag already lists with
// the same name and command go.
void DropTwinLines(std::vector<std::string>& lines, size_t first, const char* twinTag) {
    const std::string twinPrefix = std::string(twinTag) + "\t";
    const auto afterTag = [](const std::string& line) {
        return std::string_view(line).substr(line.find('\t'));
    };
    std::vector<std::string_view> twin;
    for (size_t i = 0; i < first; ++i) {
        if (lines[i].starts_with(twinPrefix)) twin.push_back(afterTag(lines[i]));
    }
    const auto shown = [&](const std::string& line) {
        return std::find(twin.begin(), twin.end(), afterTag(line)) != twin.end();
    };
    lines.erase(std::remove_if(lines.begin() + static_cast<long>(first), lines.end(), shown),
                lines.end());
}

}  // namespace

std::vector<std::string> ReadStartupLocations(TKLog* log, bool wow64, RecurringProblems* problems) {
    std::vector<std::string> lines;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        LogAdd(log, location.logText, kLogVerbose);
        const size_t first = lines.size();
        KindOf(location).Read(location, wow64, log, problems, lines);
        if (location.nativeTwin) DropTwinLines(lines, first, location.nativeTwin);
    }
    if (problems) problems->EndScan();
    return lines;
}

std::vector<WatchTarget> StartupWatchTargets(bool wow64) {
    std::vector<WatchTarget> targets;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        WatchTarget target = KindOf(location).Watch(location, wow64);
        // Two values of one key share its watch.
        const bool watched = std::any_of(targets.begin(), targets.end(), [&](const WatchTarget& t) {
            return t.root == target.root && t.keyPath == target.keyPath &&
                   t.folder == target.folder;
        });
        if (!watched) targets.push_back(std::move(target));
    }
    return targets;
}

}  // namespace pellaro
