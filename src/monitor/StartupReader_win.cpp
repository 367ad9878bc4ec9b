#include "monitor/StartupReader_win.h"

#include "actions/FileUtils_win.h"
#include "actions/Shortcut_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/PloFct.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Subfolders deeper than this are not entered: a folder loop that no link
// test catches still ends.
constexpr int kMaxFolderDepth = 16;

// Logs the problem unless the previous scan met it too.
void LogProblem(TKLog* log, RecurringProblems* problems, const std::string& text) {
    if (!problems || problems->IsNew(text)) LogAdd(log, text, kLogInfo);
}

void ReadFolder(const std::string& tag, const std::string& folder, const std::string& relative,
                int depth, TKLog* log, std::vector<std::string>& lines,
                RecurringProblems* problems) {
    if (!WideDirectoryExists(folder)) return;
    if (SameTextAscii(FileNameWithoutExt(folder), "AutorunsDisabled")) return;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(Widen(folder + "\\*").c_str(), &data));
    if (!find) return;
    do {
        const std::string name = Narrow(data.cFileName);
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        const std::string entryName = relative + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Junctions and directory links are not entered.
            const bool isLink = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (!isLink && depth < kMaxFolderDepth) {
                ReadFolder(tag, path, entryName + "\\", depth + 1, log, lines, problems);
            }
            continue;
        }
        const std::string extension = FileExtension(name);
        if (SameTextAscii(extension, ".ini")) continue;
        if (!SameTextAscii(extension, ".lnk")) {
            lines.push_back(EntryToLine({tag, entryName, path}));
            continue;
        }
        std::string target;
        try {
            target = ShortcutTarget(path);
        } catch (const std::exception&) {
            LogProblem(log, problems, "Unable to read shortcut : " + path);
            continue;
        }
        if (!target.empty()) lines.push_back(EntryToLine({tag, entryName, target}));
    } while (FindNextFileW(find.get(), &data));
}

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

bool RecurringProblems::IsNew(const std::string& problem) {
    current_.insert(problem);
    return !previous_.contains(problem);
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
        switch (ReadStringValue(key, name, data)) {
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
        if (type != REG_SZ) continue;
        const size_t chars = wcsnlen(data.c_str(), dataSize / sizeof(wchar_t));
        lines.push_back(EntryToLine({tag, Narrow(std::wstring_view(name.data(), nameLength)),
                                     Narrow(std::wstring_view(data.data(), chars))}));
    }
}

void ReadStartupFolder(const std::string& tag, const std::string& folderPath, TKLog* log,
                       std::vector<std::string>& lines, RecurringProblems* problems) {
    if (folderPath.empty()) return;
    LoadInstallerFunctions();
    FsRedirectionOff redirectionOff;
    const std::string folder = folderPath.size() > 3 && folderPath.ends_with('\\')
                                   ? folderPath.substr(0, folderPath.size() - 1)
                                   : folderPath;
    ReadFolder(tag, folder, "", 0, log, lines, problems);
}

std::string EntryLaunchPath(const TSuEntry& entry) {
    return EntryLaunchPath(entry, GetSpecialFolderPath(KnownFolder::kStartupCommon),
                           GetSpecialFolderPath(KnownFolder::kStartupUser));
}

std::vector<std::string> ReadStartupLocations(TKLog* log, bool wow64, RecurringProblems* problems) {
    std::vector<std::string> lines;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        LogAdd(log, location.logText, kLogVerbose);
        if (location.kind == LocationKind::kRegistry) {
            ReadRunKey(location.tag, RootKey(location.root), location.keyPath, wow64, log, lines,
                       problems);
        } else {
            ReadStartupFolder(location.tag, GetSpecialFolderPath(location.folder), log, lines,
                              problems);
        }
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
        if (location.kind == LocationKind::kRegistry) {
            target.root = RootKey(location.root);
            target.keyPath = Widen(location.keyPath);
            target.view = NativeView(wow64);
        } else {
            target.folder = Widen(GetSpecialFolderPath(location.folder));
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

}  // namespace pellaro
