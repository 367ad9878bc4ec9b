#include "monitor/U_NewEntriesDlg.h"

#include <algorithm>

#include "resource.h"
#include "ui/NestedLoops_win.h"

namespace pellaro {

TNewEntriesDlg::TNewEntriesDlg(WarningActions& actions)
    : ModalDialog(IDD_NEWENTRIES), actions_(actions) {}

INT_PTR TNewEntriesDlg::ShowWarnings(HINSTANCE instance, HWND mainWindow) {
    // No owner, as the single warning: an owned dialog would stay hidden
    // with a main window in the tray.
    const bool wasEnabled = mainWindow && IsWindowEnabled(mainWindow);
    if (wasEnabled) EnableWindow(mainWindow, FALSE);
    const INT_PTR result = ShowModal(instance, nullptr);
    if (wasEnabled) EnableWindow(mainWindow, TRUE);
    return result;
}

void TNewEntriesDlg::OnInit() {
    HWND list = Item(IDC_NEWENTRIES_LST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddEntryColumns(list, 100, true);
    rows_.Attach(list, true);
    FillList();
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
    EnableWindow(Item(IDC_NEWENTRIES_WHITE_BTN), !ListsLocked);
    EnableWindow(Item(IDC_NEWENTRIES_BLACK_BTN), !ListsLocked);
    CenterOnOwner();  // no owner: the screen's work area
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TNewEntriesDlg::FillList() { rows_.Rebuild(Entries); }

bool TNewEntriesDlg::OnCommand(int id) {
    switch (id) {
        case IDC_NEWENTRIES_WHITE_BTN: ActOnSelected(&WarningActions::AddToWhiteList); return true;
        case IDC_NEWENTRIES_BLACK_BTN: ActOnSelected(&WarningActions::AddToBlackList); return true;
        case IDC_NEWENTRIES_REMOVE_BTN:
            ActOnSelected(&WarningActions::RemoveWarnedEntry);
            return true;
        default: return false;
    }
}

// An action may open a message box, in whose loop the program may close:
// the entries are taken first, the rows refilled from what is left, and a
// close stops the entries not yet acted on.
void TNewEntriesDlg::ActOnSelected(void (WarningActions::*act)(const TSuEntry&)) {
    const std::vector<TSuEntry> selected = rows_.SelectedEntries();
    for (const TSuEntry& entry : selected) {
        if (NestedLoopsRefused()) return;
        (actions_.*act)(entry);
        const auto at = std::find(Entries.begin(), Entries.end(), entry);
        if (at != Entries.end()) Entries.erase(at);
    }
    if (Entries.empty()) {
        End(IDOK);
        return;
    }
    FillList();
}

}  // namespace pellaro
