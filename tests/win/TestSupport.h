// Helpers of the in-process Windows tests: scratch folders in the prefix's
// drive C (never its Desktop or Documents, which lead into the home
// folder), and the path of the built Pellaro.exe.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/U_ZaltUtils_win.h"
#include "win32/FileIo.h"
#include "win32/WideText.h"

namespace pellaro::test {

inline std::string PellaroExe() {
    std::string path = "Z:" PELLARO_EXE_UNIX;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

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

}  // namespace pellaro::test
