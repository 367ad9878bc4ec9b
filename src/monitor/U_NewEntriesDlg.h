// The entries that appeared while the program was not running, in one
// window: the user white-lists, black-lists or removes the selected ones
// (all are selected at first: an upgrade of a few programs is one click);
// "Close" leaves the rest alone.
#pragma once

#include <windows.h>

#include <functional>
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
    bool ListsLocked = false;  // the policy locks the user's lists: no list buttons

    // Topmost and centred on the screen, the main window disabled meanwhile,
    // as the single warning.
    INT_PTR ShowWarnings(HINSTANCE instance, HWND mainWindow);

    // Who made each row's program ("Publisher", "Description"), as known now.
    void SetFactsSource(std::function<ProgramFacts(const TSuEntry&)> source) {
        rows_.SetFactsSource(std::move(source));
    }
    // Shows what is known now, while the dialog is open.
    void RefreshFacts() {
        if (!Handle()) return;
        rows_.RefreshFacts();
    }

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    // The rows sort by a column's header; the system draws them.
    std::optional<LRESULT> OnNotify(const NMHDR& header) override {
        if (header.code != LVN_COLUMNCLICK) return std::nullopt;
        return rows_.OnNotify(header);
    }
    // Takes the selected entries first, acts on each, and drops them from
    // the list; the dialog ends when none is left.
    void ActOnSelected(void (WarningActions::*act)(const TSuEntry&));
    void FillList();

    WarningActions& actions_;
    EntryListView rows_;
};

}  // namespace pellaro
