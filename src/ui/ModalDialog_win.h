// The base of every modal dialog: a template from the resources, one
// procedure that binds the object on WM_INITDIALOG and hands each message
// to a handler, and no exception crossing into the window system.
#pragma once

#include <windows.h>

namespace pellaro {

class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Shows the dialog modally; its result (IDOK, IDCANCEL, ...).
    INT_PTR ShowModal(HINSTANCE instance, HWND owner);
    HWND Handle() const { return window_; }

protected:
    explicit ModalDialog(int templateId) : templateId_(templateId) {}

    virtual void OnInit() {}
    // True when the command was handled. IDCANCEL (Escape, the close box)
    // ends the dialog unless a handler takes it.
    virtual bool OnCommand(int /*id*/) { return false; }

    void End(INT_PTR result) { EndDialog(window_, result); }
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    bool Checked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) {
        CheckDlgButton(window_, id, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    void CenterOnOwner();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int templateId_;
    HWND window_ = nullptr;
};

}  // namespace pellaro
