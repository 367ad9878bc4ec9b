// The entries that appeared while the program was not running, in one
// window: the user white-lists, black-lists or removes the selected ones
// (all are selected at first: an upgrade of a few programs is one click);
// "Close" leaves the rest alone.
#pragma once

#include <windows.h>

#include <vector>

#include "monitor/EntryListView_win.h"
#include "monitor/U_WarningDlg.h"
#include "ui/ModalDialog_win.h"

namespace pellaro {

class TNewEntriesDlg : public ModalDialog {
public:
    explicit TNewEntriesDlg(WarningActions& actions);

    // The entries shown; those acted on leave it.
    std::vector<TSuEntry> Entries;

    // Topmost and centred on the screen, the main window disabled meanwhile,
    // as the single warning.
    INT_PTR ShowWarnings(HINSTANCE instance, HWND mainWindow);

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    // Takes the selected entries first, acts on each, and drops them from
    // the list; the dialog ends when none is left.
    void ActOnSelected(void (WarningActions::*act)(const TSuEntry&));
    void FillList();

    WarningActions& actions_;
    EntryListView rows_;
};

}  // namespace pellaro
