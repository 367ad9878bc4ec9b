#include "win32/FolderWalk.h"

#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

bool Walk(const std::string& folder, const std::string& relative, int depth, bool recursive,
          const std::function<bool(const FolderEntry&)>& visit) {
    const std::string base = folder.ends_with('\\') ? folder : folder + "\\";
    // The long-path form only where it is needed: the plain one is what
    // every caller used before.
    const std::string pattern = base + "*";
    const std::wstring wide = pattern.size() < MAX_PATH ? Widen(pattern) : LongPathForm(pattern);
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(wide.c_str(), &data));
    // A drive's empty root lists nothing at all, not even "." and "..".
    if (!find) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool whole = true;
    do {
        const std::string name = Narrow(data.cFileName);
        if (name == "." || name == "..") continue;
        const FolderEntry entry{base + name, relative + name, data};
        const bool enter = visit(entry);
        if (recursive && enter && entry.IsFolder() && !entry.IsLink() && depth < kMaxFolderDepth) {
            whole = Walk(entry.path, entry.relative + "\\", depth + 1, recursive, visit) && whole;
        }
    } while (FindNextFileW(find.get(), &data));
    return GetLastError() == ERROR_NO_MORE_FILES && whole;
}

}  // namespace

bool WalkFolder(const std::string& folder, bool recursive,
                const std::function<bool(const FolderEntry&)>& visit) {
    return Walk(folder, "", 0, recursive, visit);
}

}  // namespace pellaro
