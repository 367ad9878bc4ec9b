#include "lists/U_EditorDlg.h"

#include "lists/ListFile.h"
#include "resource.h"
#include "win32/WideText.h"

namespace pellaro {

TEditorDlg::TEditorDlg() : ModalDialog(IDD_EDITOR) {}

INT_PTR TEditorDlg::Execute(HINSTANCE instance, HWND owner, const std::string& caption,
                            EntryLineList& list, std::vector<std::string> policyLines,
                            bool locked) {
    caption_ = caption;
    editedList_ = &list;
    policyLines_ = std::move(policyLines);
    locked_ = locked;
    return ShowModal(instance, owner);
}

void TEditorDlg::OnInit() {
    const std::string caption = caption_ + (locked_ ? " (locked by your administrator)" : "");
    SetWindowTextW(Handle(), Widen(caption).c_str());
    EnableWindow(Item(IDC_EDITOR_REMOVE_BTN), !locked_);
    EnableWindow(Item(IDC_EDITOR_CLEAR_BTN), !locked_);
    HWND list = Item(IDC_EDITOR_LST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddEntryColumns(list, 100);
    rows_.Attach(list);
    FillList();
}

// The lines with a command, in list order, then the policy's; columns
// sized to their content.
void TEditorDlg::FillList() {
    rows_.Rebuild(RowsOf(editedList_->Lines()), RowsOf(policyLines_), L"[policy]");
}

bool TEditorDlg::OnCommand(int id) {
    switch (id) {
        case IDC_EDITOR_REMOVE_BTN: remove_btnClick(); return true;
        case IDC_EDITOR_CLEAR_BTN: clear_btnClick(); return true;
        default: return false;
    }
}

// The selected rows' entries are taken first and erased in one pass. A
// row stands for the first line equal to it that no other selected row
// took; a line the row does not show whole (a fourth field) is found by
// none and stays.
void TEditorDlg::remove_btnClick() {
    if (locked_) return;
    RemoveRows(*editedList_, rows_.SelectedEntries(false));
    FillList();
}

void TEditorDlg::clear_btnClick() {
    if (locked_) return;
    editedList_->Clear();
    FillList();
}

}  // namespace pellaro
