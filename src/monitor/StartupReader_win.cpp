#include "monitor/StartupReader_win.h"

#include <algorithm>

#include "actions/FileUtils_win.h"
#include "actions/Shortcut_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/FolderWalk.h"
#include "monitor/PloFct.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Logs the problem unless the previous scan met it too.
void LogProblem(TKLog* log, RecurringProblems* problems, const std::string& text) {
    if (!problems || problems->IsNew(text)) LogAdd(log, text, kLogInfo);
}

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

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

// Two locations of one key meet the same problem in one scan: logged once.
bool RecurringProblems::IsNew(const std::string& problem) {
    return current_.insert(problem).second && !previous_.contains(problem);
}

void RecurringProblems::EndScan() {
    previous_ = std::move(current_);
    current_.clear();
}

// Read access on 32-bit Windows too: asking for full access would hide the
// machine's keys from every standard user.
REGSAM WatchedKeyAccess(bool wow64) { return KEY_READ | NativeView(wow64); }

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
    const std::string keyText = std::string(RootKeyShortName(root)) + "\\" + keyPath;
    RegKey key = OpenKey(root, keyPath, WatchedKeyAccess(wow64));
    if (!key) {
        LogProblem(log, problems, "Unable to open " + keyText);
        return;
    }
    std::wstring name(16384, L'\0');  // the longest value name and its NUL
    std::wstring data(2048, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        const LONG status = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr,
                                          &type, reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (status == ERROR_MORE_DATA) {
            nameLength = static_cast<DWORD>(name.size());
            if (RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS) {
                AppendStringValues(tag, key.get(), keyText, {std::wstring(name.data(), nameLength)},
                                   log, lines);
            }
            continue;
        }
        if (status != ERROR_SUCCESS) break;
        // Windows runs REG_EXPAND_SZ values too, with their variables
        // expanded; they are listed as stored, so that their lines stay
        // stable.
        if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
        const size_t chars = wcsnlen(data.c_str(), dataSize / sizeof(wchar_t));
        lines.push_back(EntryToLine({tag, Narrow(std::wstring_view(name.data(), nameLength)),
                                     Narrow(std::wstring_view(data.data(), chars))}));
    }
}

// One named value of a key: an entry when it holds a command, and for a
// value Windows needs, only when it is not Windows' own.
void ReadOneValue(const StartupLocation& location, HKEY root, bool wow64, TKLog* log,
                  std::vector<std::string>& lines, RecurringProblems* problems) {
    const std::string keyText = std::string(RootKeyShortName(root)) + "\\" + location.keyPath;
    RegKey key = OpenKey(root, location.keyPath, WatchedKeyAccess(wow64));
    if (!key) {
        LogProblem(log, problems, "Unable to open " + keyText);
        return;
    }
    std::string data;
    if (ReadStringValue(key.get(), Widen(location.valueName), data, true) != StringValue::kFound ||
        TrimBlanksView(data).empty()) {
        return;
    }
    if (IsWindowsDefault(data, location.windowsDefault, SystemFolder())) {
        return;
    }
    lines.push_back(EntryToLine({location.tag, location.valueName, data}));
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
        if (location.kind == LocationKind::kRegistry) {
            ReadRunKey(location.tag, RootKey(location.root), location.keyPath, wow64, log, lines,
                       problems);
        } else if (location.kind == LocationKind::kRegistryValue) {
            ReadOneValue(location, RootKey(location.root), wow64, log, lines, problems);
        } else {
            ReadStartupFolder(location.tag, GetSpecialFolderPath(location.folder), log, lines,
                              problems);
        }
        if (location.nativeTwin) DropTwinLines(lines, first, location.nativeTwin);
    }
    if (problems) problems->EndScan();
    return lines;
}

std::vector<WatchTarget> StartupWatchTargets(bool wow64) {
    std::vector<WatchTarget> targets;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        WatchTarget target;
        target.tag = location.tag;
        if (location.kind == LocationKind::kFolder) {
            // A Startup folder made later is watched from its parent.
            target.folder =
                Widen(GetSpecialFolderPath(location.folder, FolderLookUp::kEvenIfMissing));
        } else {
            target.root = RootKey(location.root);
            target.keyPath = Widen(location.keyPath);
            target.view = NativeView(wow64);
        }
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
