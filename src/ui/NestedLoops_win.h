// The modal loops of this thread: our dialogs, message boxes and popup
// menus. Closing the program ends them all before anything is freed, and no
// new one opens while it closes.
#pragma once

namespace pellaro {

// Ends every dialog and message box of this thread as its close box would
// (IDCANCEL) and the popup menu being tracked; each loop returns when the
// stack unwinds to it. From now on, NestedLoopsRefused() holds.
void EndNestedLoops();
// True after EndNestedLoops: a dialog or message box about to open returns
// IDCANCEL at once instead.
bool NestedLoopsRefused();
// Loops may open again (the main window that closed is gone).
void AllowNestedLoops();

}  // namespace pellaro
