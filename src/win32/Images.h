// Image lists built from the program's icon resources.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "win32/Handles.h"

namespace pellaro {

// Pixels at 96 dpi scaled to the screen's dpi.
int ScaleForScreen(int pixels);
// An image list of square icons in the given order.
ImageList LoadIconList(HINSTANCE instance, int size, std::initializer_list<int> iconIds);
// A button shows the image beside its caption (common controls 6).
void SetButtonImage(HWND button, HIMAGELIST images);
// The window's caption and taskbar icons, from this program's icon
// resource (shared: the system owns them).
void SetWindowIcons(HWND window, int iconId);

}  // namespace pellaro
