#include "win32/FolderWalk.h"

#include "win32/FileIo.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

void Walk(const std::string& folder, const std::string& relative, int depth, bool recursive,
          const std::function<bool(const FolderEntry&)>& visit) {
    const std::string base = folder.ends_with('\\') ? folder : folder + "\\";
    // The long-path form only where it is needed: the plain one is what
    // every caller used before.
    const std::string pattern = base + "*";
    const std::wstring wide = pattern.size() < MAX_PATH ? Widen(pattern) : LongPathForm(pattern);
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(wide.c_str(), &data));
    if (!find) return;
    do {
        const std::string name = Narrow(data.cFileName);
        if (name == "." || name == "..") continue;
        const FolderEntry entry{base + name, relative + name, data};
        const bool enter = visit(entry);
        if (recursive && enter && entry.IsFolder() && !entry.IsLink() && depth < kMaxFolderDepth) {
            Walk(entry.path, entry.relative + "\\", depth + 1, recursive, visit);
        }
    } while (FindNextFileW(find.get(), &data));
}

}  // namespace

void WalkFolder(const std::string& folder, bool recursive,
                const std::function<bool(const FolderEntry&)>& visit) {
    Walk(folder, "", 0, recursive, visit);
}

}  // namespace pellaro
