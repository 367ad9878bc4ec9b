// Whether a watch of a whole folder tree hears of changes in its
// subfolders. Windows' does; Wine's reports only what happens in the
// folder itself, so there each folder needs a watch of its own, and on
// Windows a watch per folder would hold every folder open (none of their
// parents could then be renamed) for nothing.
#pragma once

#include <string>

namespace pellaro {

// For a tree at `root`. Asked once a process, of a folder made for the
// question in the temporary folder, and taken to hold only for trees on
// that folder's volume: another (a share, a removable disk) may have a file
// system that answers otherwise. False where it cannot be asked.
bool SubtreeWatchesSeeSubfolders(const std::wstring& root);

}  // namespace pellaro
