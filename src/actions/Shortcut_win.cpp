/*
 * Reads Startup-folder shortcuts through the shell link COM object and turns them into the path
 * they start. ShortcutTarget loads the link and takes its path. It then corrects a missing target
 * under the 32-bit Program Files folder. For a path inside an Installer folder, it asks Windows
 * Installer for the locally installed file, using functions looked up in msi.dll once per process.
 * Each read opens its own ComScope, which outlives the COM objects it uses.
 */
#include "actions/Shortcut_win.h"

#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>

#include <stdexcept>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// The HRESULT is appended as "0x" and eight uppercase hex digits; the 16-byte buffer holds those
// ten characters and the terminator.
[[noreturn]] void RaiseComError(const std::string& what, HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(what + " (" + code + ")");
}

// Both interfaces point to one object: Load goes through `file`, and the link's fields are then
// read through `link`.
struct ShellLink {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
};

// Creates the shell link object with its file interface; raises when
// either is missing.
void CreateShellLink(ShellLink& shellLink) {
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, shellLink.link.out());
    if (FAILED(result)) RaiseComError("Unable to create the shell link object", result);
    result = shellLink.link->QueryInterface(IID_IPersistFile, shellLink.file.out());
    if (FAILED(result)) RaiseComError("The shell link object has no file interface", result);
}

// The HRESULT of GetPath is ignored, so a failed call leaves the zeroed buffer and returns empty
// text.
std::string LinkPath(IShellLinkW* link) {
    wchar_t path[1024] = {};
    WIN32_FIND_DATAW data = {};
    link->GetPath(path, ARRAYSIZE(path), &data, SLGP_UNCPRIORITY);
    return Narrow(path);
}

// Windows Installer's look-ups, found in msi.dll once, before any scan.
struct InstallerFunctions {
    using GetShortcutTargetFn = UINT(WINAPI*)(LPCWSTR, LPWSTR, LPWSTR, LPWSTR);
    using GetComponentPathFn = INSTALLSTATE(WINAPI*)(LPCWSTR, LPCWSTR, LPWSTR, LPDWORD);
    GetShortcutTargetFn getShortcutTarget = nullptr;
    GetComponentPathFn getComponentPath = nullptr;

    // An already loaded msi.dll is reused; LoadLibraryW is tried only when it is not loaded.
    InstallerFunctions() {
        HMODULE msi = GetModuleHandleW(L"msi.dll");
        if (!msi) msi = LoadLibraryW(L"msi.dll");
        if (!msi) return;
        getShortcutTarget = reinterpret_cast<GetShortcutTargetFn>(
            reinterpret_cast<void*>(GetProcAddress(msi, "MsiGetShortcutTargetW")));
        getComponentPath = reinterpret_cast<GetComponentPathFn>(
            reinterpret_cast<void*>(GetProcAddress(msi, "MsiGetComponentPathW")));
        // Both pointers are cleared if either is missing, so Available needs to test only one.
        if (!getShortcutTarget || !getComponentPath) {
            getShortcutTarget = nullptr;
            getComponentPath = nullptr;
        }
    }
    bool Available() const { return getShortcutTarget != nullptr; }
};

// Built on the first call only, so msi.dll is looked up once per process.
const InstallerFunctions& Installer() {
    static const InstallerFunctions functions;
    return functions;
}

}  // namespace

void LoadInstallerFunctions() { Installer(); }

namespace {

// The locally installed file of an advertised shortcut, or empty text.
std::string InstalledFileOf(const std::string& lnkPath) {
    const InstallerFunctions& msi = Installer();
    if (!msi.Available()) return {};
    // A GUID in braces is 38 characters, plus the terminator.
    wchar_t product[39] = {};
    wchar_t feature[MAX_FEATURE_CHARS + 1] = {};
    wchar_t component[39] = {};
    if (msi.getShortcutTarget(Widen(lnkPath).c_str(), product, feature, component) !=
        ERROR_SUCCESS) {
        return {};
    }
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = ARRAYSIZE(path);
    // Only a locally installed component counts; every other install state gives empty text.
    if (msi.getComponentPath(product, component, path, &length) != INSTALLSTATE_LOCAL) return {};
    return Narrow(path);
}

// Scans left to right and skips past each match, so "C:\Program Files (x86)" less " (x86)" gives
// "C:\Program Files".
std::string RemoveAllIgnoringCase(std::string text, const std::string& part) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        if (StartsText(std::string_view(text).substr(i), part)) {
            i += part.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

}  // namespace

void ReadShortcut(ShortcutInfo& info) {
    ComScope com;
    ShellLink shellLink;
    CreateShellLink(shellLink);
    // Cleared before loading, so an unreadable file leaves empty fields rather than those of an
    // earlier read.
    info.Target.clear();
    info.Arguments.clear();
    info.WorkingDirectory.clear();
    if (FAILED(shellLink.file->Load(Widen(info.ShortcutPath).c_str(), STGM_READ))) return;
    info.Target = LinkPath(shellLink.link.get());
    wchar_t text[1024] = {};
    if (SUCCEEDED(shellLink.link->GetWorkingDirectory(text, ARRAYSIZE(text)))) {
        info.WorkingDirectory = Narrow(text);
    }
    text[0] = L'\0';
    if (SUCCEEDED(shellLink.link->GetArguments(text, ARRAYSIZE(text)))) {
        info.Arguments = Narrow(text);
    }
}

// The link's own target stays when Windows Installer gives no local file.
AdvertisedShortcut ReadAdvertisedShortcut(const std::string& lnkPath) {
    ShortcutInfo info;
    info.ShortcutPath = lnkPath;
    ReadShortcut(info);
    AdvertisedShortcut result{info.Target, info.WorkingDirectory, info.Arguments};
    const std::string installed = InstalledFileOf(lnkPath);
    if (!installed.empty()) result.target = installed;
    return result;
}

// The folder test comes first: it is free, and a target outside the folder
// stays as it is whether it exists or not.
std::string CorrectProgramFilesX86(const std::string& target, const std::string& x86Folder) {
    // The target is returned unchanged when there is no x86 folder, when it is not under that
    // folder, or when it exists and is not empty. Otherwise "C:\Program Files (x86)\App\a.exe"
    // becomes "C:\Program Files\App\a.exe", but only if that file exists.
    if (x86Folder.empty() || !StartsText(target, x86Folder) || FileExistsNotEmpty(target)) {
        return target;
    }
    // A folder without " (x86)" gives a corrected path equal to the target, so the target comes
    // back.
    const std::string baseFolder = x86Folder.find(" (x86)") != std::string::npos
                                       ? RemoveAllIgnoringCase(x86Folder, " (x86)")
                                       : x86Folder;
    const std::string corrected = baseFolder + StripPrefix(target, x86Folder);
    return FileExistsNotEmpty(corrected) ? corrected : target;
}

std::string ShortcutTarget(const std::string& lnkPath) {
    std::string result;
    {
        ComScope com;
        ShellLink shellLink;
        CreateShellLink(shellLink);
        const HRESULT loaded = shellLink.file->Load(Widen(lnkPath).c_str(), STGM_READ);
        if (FAILED(loaded)) RaiseComError("Unable to read the shortcut " + lnkPath, loaded);
        result = LinkPath(shellLink.link.get());
    }
    // The folder never moves while the program runs.
    static const std::string x86Folder = GetSpecialFolderPath(KnownFolder::kProgramFilesX86);
    result = CorrectProgramFilesX86(result, x86Folder);
    // In that case the whole result is replaced by ReadAdvertisedShortcut's target, which reloads
    // the link. When Windows Installer gives nothing, that target is the link's raw path, without
    // the x86 correction.
    if (result.find("Installer\\{") != std::string::npos) {
        result = ReadAdvertisedShortcut(lnkPath).target;
    }
    return result;
}

}  // namespace pellaro
