// Whether a watch of a whole folder tree hears of changes in its
// subfolders. Windows' does; Wine's reports only what happens in the
// folder itself, so there each folder needs a watch of its own, and on
// Windows a watch per folder would hold every folder open (none of their
// parents could then be renamed) for nothing.
#pragma once

namespace pellaro {

// Asked once a process, of a folder made for the question in the
// temporary folder. False when the question cannot be asked there.
bool SubtreeWatchesSeeSubfolders();

}  // namespace pellaro
