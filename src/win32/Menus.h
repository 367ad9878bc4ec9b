// Menus addressed by what they hold, not by position: adding a menu never
// retargets a command.
#pragma once

#include <windows.h>

namespace pellaro {

// The menu or submenu, at any depth below `menu`, that holds the command
// itself; null when none does.
HMENU SubMenuHolding(HMENU menu, UINT command);

}  // namespace pellaro
