// The base of every modal dialog: a template from the resources, the
// guarded window base for its messages, and handlers for its set-up and its
// commands.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/GuardedWindow_win.h"

namespace pellaro {

class ModalDialog : public GuardedWindow {
public:
    // Shows the dialog modally; its result (IDOK, IDCANCEL, ...). While the
    // program closes, no dialog opens: the result is IDCANCEL at once.
    INT_PTR ShowModal(HINSTANCE instance, HWND owner);

protected:
    explicit ModalDialog(int templateId) : templateId_(templateId) {}

    virtual void OnInit() {}
    // True when the command was handled. IDCANCEL (Escape, the close box)
    // ends the dialog unless a handler takes it.
    virtual bool OnCommand(int /*id*/) { return false; }
    // A control's notification; none: the system's handling.
    virtual std::optional<LRESULT> OnNotify(const NMHDR& /*header*/) { return std::nullopt; }

    void End(INT_PTR result) { EndDialog(Handle(), result); }
    HWND Item(int id) const { return GetDlgItem(Handle(), id); }
    bool Checked(int id) const { return IsDlgButtonChecked(Handle(), id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) {
        CheckDlgButton(Handle(), id, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    void CenterOnOwner();

    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int templateId_;
};

}  // namespace pellaro
