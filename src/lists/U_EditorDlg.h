// The list editor: one of the main window's lists itself, shown in three
// columns, with "Remove" for the selected rows and "Clear" for all.
#pragma once

#include <string>

#include "monitor/EntryLineList.h"
#include "monitor/EntryListView_win.h"
#include "ui/ModalDialog_win.h"

namespace pellaro {

class TEditorDlg : public ModalDialog {
public:
    TEditorDlg();

    // Shows `list` (not a copy: every change acts on it at once).
    INT_PTR Execute(HINSTANCE instance, HWND owner, const std::string& caption,
                    EntryLineList& list);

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
    EntryListView rows_;
};

}  // namespace pellaro
