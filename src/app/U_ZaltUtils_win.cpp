/*
 * Answers questions about the running system (its version, whether the caller is an
 * administrator), finds well-known folders, builds and tidies the program's data folder and its
 * VirtualStore copy, lists files below a folder, and hands files to the shell. Version facts are
 * gathered here and turned into text by the portable WindowsVersionText. The Startup folders come
 * from the shell-folders registry value first and from SHGetFolderPathW otherwise, and
 * GetDataFolder, RemoveMakerFolderIfEmpty and CleanVirtualStore build on GetSpecialFolderPath. The
 * only state kept between calls is SystemFolder's path, computed on its first call.
 */
#include "app/U_ZaltUtils_win.h"

#include <lm.h>
#include <shellapi.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <vector>

#include "actions/FileUtils_win.h"
#include "win32/FolderWalk.h"
#include "app/AppInfo.h"
#include "app/U_ZaltUtils.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/SystemError.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

namespace {

std::string ReadBuildNumber() {
    // Read-only: the value is only read, and a standard user could not
    // open this machine key for writing.
    RegKey key = OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                         KEY_QUERY_VALUE);
    std::string build;
    // build starts empty, so when the key cannot be opened nothing is read and empty text comes
    // back.
    if (!key) return build;
    ReadStringValue(key.get(), L"CurrentBuildNumber", build);
    return build;
}

// Fills major and minor from the workstation service's level-100 record and frees the buffer
// NetWkstaGetInfo allocated; on failure both are left as they were and false comes back.
bool WorkstationVersion(int& major, int& minor) {
    WKSTA_INFO_100* info = nullptr;
    if (NetWkstaGetInfo(nullptr, 100, reinterpret_cast<BYTE**>(&info)) != NERR_Success || !info) {
        return false;
    }
    major = static_cast<int>(info->wki100_ver_major);
    minor = static_cast<int>(info->wki100_ver_minor);
    NetApiBufferFree(info);
    return true;
}

using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);
using Wow64EnableFn = BOOLEAN(WINAPI*)(BOOLEAN);

}  // namespace

std::string GetWindowsVersionText() {
    WindowsVersionFacts facts;
    // Zero-filled so that, when GetVersionExW fails, the facts still carry zeros and an empty
    // service pack; the size field must be set before the call.
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    facts.versionExOk = GetVersionExW(&info) != 0;
#pragma GCC diagnostic pop
    facts.platformId = static_cast<int>(info.dwPlatformId);
    facts.major = static_cast<int>(info.dwMajorVersion);
    facts.minor = static_cast<int>(info.dwMinorVersion);
    facts.servicePack = Narrow(info.szCSDVersion);
    // The build number and the workstation version are only looked up on the NT family; on 9x they
    // stay empty and zero.
    if (facts.versionExOk && facts.platformId == VER_PLATFORM_WIN32_NT) {
        facts.buildNumber = ReadBuildNumber();
        facts.workstationOk = WorkstationVersion(facts.workstationMajor, facts.workstationMinor);
    }
    return WindowsVersionText(facts);
}

// True when the workstation version is below 6 (5.1 gives true, 6.0 false), and also when it
// cannot be read at all.
bool IsOldWindows() {
    int major = 0, minor = 0;
    return !WorkstationVersion(major, minor) || major < 6;
}

bool GroupsGrantAdministrator(const TOKEN_GROUPS& groups) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
        return false;
    }
    bool granted = false;
    // The first group whose SID is Administrators decides: present but deny-only counts as not
    // granted, and a token without the group gives false.
    for (DWORD i = 0; i < groups.GroupCount; ++i) {
        if (EqualSid(groups.Groups[i].Sid, administrators)) {
            granted = !(groups.Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY);
            break;
        }
    }
    FreeSid(administrators);
    return granted;
}

bool IsAdministrator() {
    HANDLE raw = nullptr;
    // The thread's impersonation token is preferred; when OpenThreadToken fails the process token
    // is used. TRUE makes the access check against the process's own security context.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &raw) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        return false;
    }
    KernelHandle token(raw);
    DWORD size = 0;
    // A first call with no buffer only reports the size needed; zero means the groups cannot be
    // read, which counts as not an administrator.
    GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenGroups, buffer.data(), size, &size)) return false;
    return GroupsGrantAdministrator(*reinterpret_cast<const TOKEN_GROUPS*>(buffer.data()));
}

const char* RootKeyShortName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return "HKCR";
    if (root == HKEY_CURRENT_USER) return "HKCU";
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_USERS) return "HKUS";
    // Any root other than these four gives empty text.
    return "";
}

// SHGetFolderPathW gives the same paths as an item-id list look-up, at a
// tenth of its cost; the scan asks for two folders every 2000 ms.
std::string ExpandVariables(const std::string& text) {
    const std::wstring wide = Widen(text);
    // Asked for its length first: a look-up of the Startup folders runs at
    // every scan.
    const DWORD needed = ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
    // Both calls count the terminating null: for "%A%" expanding to "xyz" needed is 4. A second
    // result above needed means the value grew between the calls, and the text is then returned
    // unexpanded.
    if (needed == 0) return text;
    std::wstring expanded(needed, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(wide.c_str(), expanded.data(), needed);
    if (length == 0 || length > needed) return text;
    // Drops the terminating null the count included.
    expanded.resize(length - 1);
    return Narrow(expanded);
}

HKEY ShellFoldersRoot(KnownFolder folder) {
    return folder == KnownFolder::kStartupCommon ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Read afresh each time, since a program may move the folder at any moment
// (and a 32-bit process's shell reads the 32-bit view's copy of the
// machine's value under Wine). Windows writes these values as REG_EXPAND_SZ;
// a REG_SZ one is taken too.
std::string StartupFolderValue(KnownFolder folder) {
    RegKey key =
        OpenKey(ShellFoldersRoot(folder), kShellFoldersPath, KEY_QUERY_VALUE | NativeView());
    std::string data;
    if (!key ||
        ReadStringValue(key.get(),
                        folder == KnownFolder::kStartupCommon ? L"Common Startup" : L"Startup",
                        data, true) != StringValue::kFound) {
        return {};
    }
    // Blanks are trimmed before expansion; the trailing backslash goes unless the path is a drive
    // root such as "C:\", whose length is 3.
    std::string path = ExpandVariables(TrimBlanks(data));
    if (path.size() > 3 && path.ends_with('\\')) path.pop_back();
    return path;
}

std::string GetSpecialFolderPath(KnownFolder folder, FolderLookUp lookUp) {
    // For the two Startup folders the registry value wins when it names an existing folder, or any
    // folder under kEvenIfMissing; otherwise, as for every other folder, the shell's CSIDL look-up
    // decides.
    if (folder == KnownFolder::kStartupCommon || folder == KnownFolder::kStartupUser) {
        const std::string path = StartupFolderValue(folder);
        if (!path.empty() &&
            (lookUp == FolderLookUp::kEvenIfMissing || WideDirectoryExists(path))) {
            return path;
        }
    }
    int id = -1;
    switch (folder) {
        case KnownFolder::kStartupCommon: id = CSIDL_COMMON_STARTUP; break;
        case KnownFolder::kStartupUser: id = CSIDL_STARTUP; break;
        case KnownFolder::kAppData: id = CSIDL_APPDATA; break;
        case KnownFolder::kLocalAppData: id = CSIDL_LOCAL_APPDATA; break;
        case KnownFolder::kProgramFilesX86: id = CSIDL_PROGRAM_FILESX86; break;
        case KnownFolder::kSystem: id = CSIDL_SYSTEM; break;
        case KnownFolder::kNone: break;
    }
    // Without CSIDL_FLAG_DONT_VERIFY the shell checks that the folder exists, which gives
    // kExisting its meaning. For kNone id stays -1, and or-ing the flag keeps it negative, so the
    // check below still returns empty.
    if (lookUp == FolderLookUp::kEvenIfMissing) id |= CSIDL_FLAG_DONT_VERIFY;
    wchar_t path[MAX_PATH] = {};
    if (id < 0 || FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    std::string result = Narrow(path);
    // The same root rule as StartupFolderValue: "C:\" keeps its backslash.
    if (result.size() > 3 && result.ends_with('\\')) result.pop_back();
    return result;
}

const std::string& SystemFolder() {
    // Initialized on the first call only; a later move of the folder is not seen.
    static const std::string folder = GetSpecialFolderPath(KnownFolder::kSystem);
    return folder;
}

bool DisableFsRedirection(bool disable) {
    const auto disableFn = Kernel32Function<Wow64DisableFn>("Wow64DisableWow64FsRedirection");
    const auto enableFn = Kernel32Function<Wow64EnableFn>("Wow64EnableWow64FsRedirection");
    // Without these exports there is nothing to switch, which still counts as success. The
    // previous state handed back by the disable call is not kept, so an enable after any number of
    // disables turns redirection back on.
    if (!disableFn || !enableFn) return true;
    if (disable) {
        void* oldValue = nullptr;
        disableFn(&oldValue);
    } else {
        enableFn(TRUE);
    }
    return true;
}

std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the buffer size when it truncated, so the buffer doubles (260,
    // 520, 1040, ...) until the length comes back smaller.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string FolderOf(const std::string& path) {
    // Both separators count: "C:\a/b.exe" gives "C:\a/", and a bare name gives empty text.
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DataFolderUnder(const std::string& appDataFolder, const std::string& programFolder,
                            const std::string& title) {
    // Without an application-data folder the program's own folder is used.
    if (appDataFolder.empty()) return programFolder;
    const std::string makerFolder = appDataFolder + "\\" + kMakerName;
    const std::string dataFolder = makerFolder + "\\" + title;
    // The maker folder must exist before the data folder inside it can be made. The creation
    // results are not checked, only whether the data folder exists afterwards, so an already
    // existing folder is fine; the result ends in a backslash, like the program folder from
    // FolderOf.
    WideCreateDirectory(makerFolder);
    WideCreateDirectory(dataFolder);
    return WideDirectoryExists(dataFolder) ? dataFolder + "\\" : programFolder;
}

std::string GetDataFolder(const std::string& programPath, const std::string& title) {
    return DataFolderUnder(GetSpecialFolderPath(KnownFolder::kAppData), FolderOf(programPath),
                           title);
}

void RemoveMakerFolderIfEmpty() {
    const std::string appData = GetSpecialFolderPath(KnownFolder::kAppData);
    if (appData.empty()) return;
    const std::string makerFolder = appData + "\\" + kMakerName;
    std::vector<std::string> subfolders;
    // Only subfolders are counted; a folder still holding files is kept anyway, since
    // RemoveDirectoryW removes only empty folders.
    ListSubfolders(makerFolder, subfolders);
    if (subfolders.empty()) RemoveDirectoryW(Widen(makerFolder).c_str());
}

// "." and ".." are skipped outright: taking them for files would change the
// attributes of the folder itself and of its parent.
bool DeleteFolderFiles(const std::string& folder, const std::string& extension) {
    WIN32_FIND_DATAW data;
    // The extension comes without its dot (as "SPK"), and only names matching "*.ext" are visited.
    FindHandle find(FindFirstFileW(Widen(folder + "\\*." + extension).c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = Widen(folder) + L"\\" + name;
            if (data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) {
                DeleteFolderFiles(Narrow(path), extension);
                continue;
            }
            // Resetting the attributes to archive alone clears read-only, which would otherwise
            // make DeleteFileW fail.
            if (data.dwFileAttributes != FILE_ATTRIBUTE_ARCHIVE) {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
            }
            DeleteFileW(path.c_str());
        } while (FindNextFileW(find.get(), &data));
    }
    // The find handle is closed before the folder is removed. The removal succeeds only when the
    // folder is empty by then, and neither it nor any delete changes the result, which is always
    // true.
    find.reset();
    RemoveDirectoryW(Widen(folder).c_str());
    return true;
}

std::string VirtualStoreFolder(const std::string& localAppData, const std::string& programFolder) {
    if (localAppData.empty() || programFolder.size() < 3) return {};
    // The drive part (the first three characters, as "C:\") is dropped: "C:\Program Files\X\"
    // becomes "<local app data>\VirtualStore\Program Files\X\".
    return localAppData + "\\VirtualStore\\" + programFolder.substr(3);
}

// The program folder ends in a backslash; the existence test is made on the
// folder without it, since a folder path with one always tests false.
std::string CleanVirtualStore(const std::string& programFolder) {
    const std::string folder =
        VirtualStoreFolder(GetSpecialFolderPath(KnownFolder::kLocalAppData), programFolder);
    if (folder.empty()) return {};
    const std::string bare = folder.ends_with('\\') ? folder.substr(0, folder.size() - 1) : folder;
    if (!WideDirectoryExists(bare)) return {};
    // Returns the folder as built, trailing backslash kept, when it was found and cleaned; empty
    // text otherwise.
    DeleteFolderFiles(bare, "SPK");
    return folder;
}

void ListFilesWithExt(const std::string& folder, const std::string& extension,
                      std::vector<std::string>& list) {
    FsRedirectionOff redirectionOff;
    WalkFolder(folder, true, [&](const FolderEntry& entry) {
        // FileExtension keeps the dot, so the extension must be passed with it (".exe", not
        // "exe"); ASCII letters match without case.
        if (!entry.IsFolder() && SameTextAscii(FileExtension(entry.path), extension)) {
            list.push_back(entry.path);
        }
        return true;
    });
}

void ListSubfolders(const std::string& folder, std::vector<std::string>& list) {
    FsRedirectionOff redirectionOff;
    WalkFolder(folder, false, [&](const FolderEntry& entry) {
        // Only folders are collected; files the walk reports are ignored.
        if (entry.IsFolder()) list.push_back(entry.path);
        return false;
    });
}

void FindFilesByName(const std::string& folder, const std::string& fileName,
                     std::vector<std::string>& list) {
    FsRedirectionOff redirectionOff;
    WalkFolder(folder, true, [&](const FolderEntry& entry) {
        // Compares the bare name the walk found with fileName, ASCII letters without case; the
        // full path is what gets listed.
        if (!entry.IsFolder() && SameTextAscii(Narrow(entry.data.cFileName), fileName)) {
            list.push_back(entry.path);
        }
        return true;
    });
}

bool ShellRun(const std::string& file, const std::string& parameters, const std::string& verb,
              int showCommand) {
    const std::wstring wideFile = Widen(file);
    const std::wstring wideParameters = Widen(parameters);
    const std::wstring wideVerb = Widen(verb);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // No error dialogs are shown on failure, and the shell expands environment variables in the
    // file and parameters. Empty parameters and verb are passed as null, so the default verb runs.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_DOENVSUBST;
    info.lpFile = wideFile.c_str();
    info.lpParameters = parameters.empty() ? nullptr : wideParameters.c_str();
    info.lpVerb = verb.empty() ? nullptr : wideVerb.c_str();
    info.nShow = showCommand;
    return ShellExecuteExW(&info) != FALSE;
}

bool ShellOpen(HWND owner, const std::string& operation, const std::string& file,
               const std::string& parameters, const std::string& folder, int showCommand) {
    const std::wstring wideOperation = Widen(operation);
    const HINSTANCE result = ShellExecuteW(
        owner, operation.empty() ? nullptr : wideOperation.c_str(), Widen(file).c_str(),
        Widen(parameters).c_str(), Widen(folder).c_str(), showCommand);
    // ShellExecuteW signals success with a value above 32; smaller values are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace pellaro
