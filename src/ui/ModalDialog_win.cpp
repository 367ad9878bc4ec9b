/*
 * Shows a modal dialog from its resource template, passing the object as the dialog parameter so
 * that DialogProc binds it at WM_INITDIALOG, then turns set-up, commands and notifications into
 * the virtual handlers.
 */
#include "ui/ModalDialog_win.h"

#include "ui/NestedLoops_win.h"

namespace pellaro {

INT_PTR ModalDialog::ShowModal(HINSTANCE instance, HWND owner) {
    if (NestedLoopsRefused()) return IDCANCEL;
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId_), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void ModalDialog::CenterOnOwner() {
    HWND owner = GetWindow(Handle(), GW_OWNER);
    RECT area;
    // With no owner, a hidden or minimised one, or no readable rectangle, the work area is used
    // instead: a 400-pixel-wide dialog on a work area from 0 to 1920 goes to left 760.
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &area)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT dialog;
    GetWindowRect(Handle(), &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    SetWindowPos(Handle(), nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A handler that raises has reported its error; the dialog stays open.
std::optional<LRESULT> ModalDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: OnInit(); return TRUE;
        case WM_COMMAND:
            // Any other unhandled command is still reported as handled.
            if (!OnCommand(LOWORD(wParam)) && LOWORD(wParam) == IDCANCEL) End(IDCANCEL);
            return TRUE;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        default: return std::nullopt;
    }
}

}  // namespace pellaro
