#include "win32/Images.h"

#include <utility>

namespace pellaro {

int ScaleForScreen(int pixels) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi, 96);
}

ImageList LoadIconList(HINSTANCE instance, int size, std::initializer_list<int> iconIds) {
    ImageList list(
        ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, static_cast<int>(iconIds.size()), 0));
    for (const int id : iconIds) {
        IconHandle icon(static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
        ImageList_ReplaceIcon(list.get(), -1, icon.get());
    }
    return list;
}

void SetButtonImage(HWND button, HIMAGELIST images) {
    BUTTON_IMAGELIST info = {};
    info.himl = images;
    info.margin = {3, 0, 3, 0};
    info.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&info));
}

void SetWindowIcons(HWND window, int iconId) {
    for (const auto& [which, metric] :
         {std::pair{ICON_SMALL, SM_CXSMICON}, std::pair{ICON_BIG, SM_CXICON}}) {
        const int size = GetSystemMetrics(metric);
        SendMessageW(
            window, WM_SETICON, which,
            reinterpret_cast<LPARAM>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId),
                                                IMAGE_ICON, size, size, LR_SHARED)));
    }
}

}  // namespace pellaro
