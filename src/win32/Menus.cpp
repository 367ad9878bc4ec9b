#include "win32/Menus.h"

namespace pellaro {

HMENU SubMenuHolding(HMENU menu, UINT command) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (GetMenuItemID(menu, i) == command) return menu;
    }
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (HMENU found = SubMenuHolding(sub, command)) return found;
        }
    }
    return nullptr;
}

}  // namespace pellaro
