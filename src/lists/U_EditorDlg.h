// The list editor: one of the main window's lists itself, shown in three
// columns, with "Remove" for the selected rows and "Clear" for all. An
// administrator's lines of the same kind follow, marked and read-only; a
// list the policy locks is read-only whole.
#pragma once

#include <string>
#include <vector>

#include "monitor/EntryLineList.h"
#include "monitor/EntryListView_win.h"
#include "ui/ModalDialog_win.h"

namespace pellaro {

class TEditorDlg : public ModalDialog {
public:
    TEditorDlg();

    // Shows `list` (not a copy: every change acts on it at once) and the
    // policy's lines; `locked`: nothing can be changed.
    INT_PTR Execute(HINSTANCE instance, HWND owner, const std::string& caption, EntryLineList& list,
                    std::vector<std::string> policyLines = {}, bool locked = false);

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    // The rows sort by a column's header; the system draws them.
    std::optional<LRESULT> OnNotify(const NMHDR& header) override {
        if (header.code != LVN_COLUMNCLICK) return std::nullopt;
        return rows_.OnNotify(header);
    }
    void FillList();
    void remove_btnClick();
    void clear_btnClick();

    std::string caption_;
    EntryLineList* editedList_ = nullptr;
    std::vector<std::string> policyLines_;
    bool locked_ = false;
    EntryListView rows_;
};

}  // namespace pellaro
