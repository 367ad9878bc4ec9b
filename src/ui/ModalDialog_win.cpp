#include "ui/ModalDialog_win.h"

#include "ui/ErrorReport_win.h"

namespace pellaro {

INT_PTR ModalDialog::ShowModal(HINSTANCE instance, HWND owner) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId_), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void ModalDialog::CenterOnOwner() {
    HWND owner = GetWindow(window_, GW_OWNER);
    RECT area;
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &area)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT dialog;
    GetWindowRect(window_, &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ModalDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ModalDialog*>(lParam);
        self->window_ = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        GuardedCall(
            window,
            [&] {
                self->OnInit();
                return 0;
            },
            0);
        return TRUE;
    }
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        const bool handled = GuardedCall(
            window, [&] { return self->OnCommand(id); }, true);
        if (!handled && id == IDCANCEL) self->End(IDCANCEL);
        return TRUE;
    }
    if (message == WM_NCDESTROY) self->window_ = nullptr;
    return FALSE;
}

}  // namespace pellaro
