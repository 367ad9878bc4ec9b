// One walk of a folder tree for every caller: the Startup folders, the
// "Removed" folder, the file look-ups. A link or junction is listed but
// never entered, and no walk goes deeper than kMaxFolderDepth levels, so a
// folder loop that no link test catches still ends.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace pellaro {

inline constexpr int kMaxFolderDepth = 16;

struct FolderEntry {
    std::string path;      // the full path
    std::string relative;  // below the walked folder: "Sub\name"
    const WIN32_FIND_DATAW& data;

    bool IsFolder() const { return data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }
    bool IsLink() const { return data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT; }
};

// Each entry in the order the system lists them, a folder before what it
// holds. `visit` returns whether to enter a folder (ignored for files);
// with `recursive` false no folder is entered. True when every folder
// entered was listed to its end; false when one could not be (missing,
// gone meanwhile, or not this user's to list), so what was visited may not
// be all there is.
bool WalkFolder(const std::string& folder, bool recursive,
                const std::function<bool(const FolderEntry&)>& visit);

}  // namespace pellaro
