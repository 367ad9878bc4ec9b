/*
 * Fills a list view with the removal journal, newest first, and hands the selected rows to
 * RemovedEntriesActions for restore or delete. OnInit sets the style, adds the columns and fills
 * the list. shown_ keeps the records in row order, so a selected row index leads straight back to
 * its record. After each action the list is rebuilt from the journal, because the action may have
 * changed it.
 */
#include "actions/U_RemovedDlg.h"

#include <commctrl.h>

#include "resource.h"
#include "win32/Images.h"
#include "win32/ResourceText.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// Column i gets iSubItem i, so it lines up with cells[i] in FillList; the widths only hold until
// FillList autosizes them.
void AddColumns(HWND list) {
    const struct {
        UINT caption;
        int width;
    } columns[] = {{IDS_COL_TIME, 120},
                   {IDS_COL_REASON, 70},
                   {IDS_COL_LOCATION, 100},
                   {IDS_COL_NAME, 120},
                   {IDS_COL_COMMAND, 220}};
    // The count 5 has to match the columns array here and the five cells FillList writes.
    for (int i = 0; i < 5; ++i) {
        std::wstring caption = ResourceText(columns[i].caption);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = caption.data();
        column.cx = ScaleForScreen(columns[i].width);
        column.iSubItem = i;
        ListView_InsertColumn(list, i, &column);
    }
}

}  // namespace

TRemovedDlg::TRemovedDlg(RemovedEntriesActions& actions)
    : ModalDialog(IDD_REMOVED), actions_(actions) {}

void TRemovedDlg::OnInit() {
    HWND list = Item(IDC_REMOVED_LST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddColumns(list);
    FillList();
}

void TRemovedDlg::FillList() {
    HWND list = Item(IDC_REMOVED_LST);
    std::vector<RemovalRecord> records = actions_.RemovedRecords();
    // RemovedRecords comes oldest first, so reversing it puts the newest in row 0: records A, B, C
    // become rows C, B, A.
    shown_.assign(std::make_move_iterator(records.rbegin()),
                  std::make_move_iterator(records.rend()));
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t row = 0; row < shown_.size(); ++row) {
        const RemovalRecord& record = shown_[row];
        // A file whose copy is gone cannot come back: the row says so.
        const std::string command =
            actions_.CopyLost(record) ? "(copy lost) " + record.command : record.command;
        const std::wstring cells[] = {Widen(record.time), Widen(ReasonText(record.reason)),
                                      Widen(record.location), Widen(record.name), Widen(command)};
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        // The first cell goes in with the item; the loop below fills columns 1 to 4 as subitems.
        item.pszText = const_cast<wchar_t*>(cells[0].c_str());
        ListView_InsertItem(list, &item);
        for (int column = 1; column < 5; ++column) {
            ListView_SetItemText(list, static_cast<int>(row), column,
                                 const_cast<wchar_t*>(cells[column].c_str()));
        }
    }
    for (int column = 0; column < 5; ++column) {
        // Each column is sized to the wider of its caption and its content, which replaces the
        // widths from AddColumns.
        ListView_SetColumnWidth(list, column, LVSCW_AUTOSIZE_USEHEADER);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

std::vector<RemovalRecord> TRemovedDlg::SelectedRecords() const {
    std::vector<RemovalRecord> selected;
    HWND list = Item(IDC_REMOVED_LST);
    // Starting from -1 visits every selected row in index order; with nothing selected, the result
    // is an empty vector.
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        // A row index past shown_ is skipped rather than read.
        if (static_cast<size_t>(row) < shown_.size()) selected.push_back(shown_[row]);
    }
    return selected;
}

// Each action takes its records first: the questions of a restore run
// loops of their own, in which the journal may change.
bool TRemovedDlg::OnCommand(int id) {
    switch (id) {
        case IDC_REMOVED_RESTORE_BTN: actions_.RestoreRecords(SelectedRecords()); break;
        case IDC_REMOVED_DELETE_BTN: actions_.ForgetRecords(SelectedRecords()); break;
        default: return false;
    }
    // The list is refilled only while the dialog still has a window.
    if (Handle()) FillList();
    return true;
}

}  // namespace pellaro
