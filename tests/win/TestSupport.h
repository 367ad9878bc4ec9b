// Helpers of the in-process Windows tests: scratch folders in the prefix's
// drive C (never its Desktop or Documents, which lead into the home
// folder), and the path of the built Pellaro.exe.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "../e2e/PellaroExe.h"
#include "app/LogEnvironment_win.h"
#include "app/U_Log.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

namespace pellaro::test {

// A fresh, empty folder C:\pellaro-tests\<name>, removed with its content.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) : path_("C:\\pellaro-tests\\" + name) {
        CreateDirectoryW(L"C:\\pellaro-tests", nullptr);
        DeleteFolderFiles(path_, "*");
        CreateDirectoryW(Widen(path_).c_str(), nullptr);
    }
    ~ScratchFolder() { DeleteFolderFiles(path_, "*"); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name, const std::string& content = "x") const {
        const std::string path = path_ + "\\" + name;
        WriteFileAtomically(path, content);
        return path;
    }
    std::string Folder(const std::string& name) const {
        const std::string path = path_ + "\\" + name;
        CreateDirectoryW(Widen(path).c_str(), nullptr);
        return path;
    }

private:
    std::string path_;
};

// A real log, kept in memory for the test to read; its file lands in the
// scratch area.
class CapturingLog {
public:
    CapturingLog() : log_("C:\\pellaro-tests\\capture.log", false, 10000, environment_) {}
    TKLog* get() { return &log_; }

private:
    WinLogEnvironment environment_;
    TKLog log_;
};

// Writes a shortcut file with the shell's own link object.
inline bool CreateShortcut(const std::string& lnkPath, const std::string& target,
                           const std::string& arguments) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    link->SetPath(Widen(target).c_str());
    link->SetArguments(Widen(arguments).c_str());
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(Widen(lnkPath).c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

}  // namespace pellaro::test
