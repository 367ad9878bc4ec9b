// Image lists built from the program's icon resources.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

namespace pellaro {

// An image list of square icons in the given order; the caller destroys it.
HIMAGELIST LoadIconList(HINSTANCE instance, int size, std::initializer_list<int> iconIds);
// A button shows the image beside its caption (common controls 6).
void SetButtonImage(HWND button, HIMAGELIST images);

}  // namespace pellaro
