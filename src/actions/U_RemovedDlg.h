// "Removed Entries": the journal of removals, newest first, with "Restore"
// and "Delete" for the selected rows. The main window carries both out.
#pragma once

#include <vector>

#include "actions/RemovalJournal.h"
#include "ui/ModalDialog_win.h"

namespace pellaro {

class RemovedEntriesActions {
public:
    virtual ~RemovedEntriesActions() = default;
    virtual std::vector<RemovalRecord> RemovedRecords() = 0;  // oldest first
    virtual void RestoreRecords(const std::vector<RemovalRecord>& records) = 0;
    virtual void ForgetRecords(const std::vector<RemovalRecord>& records) = 0;
    // A file record whose moved copy is no longer in the "Removed" folder.
    virtual bool CopyLost(const RemovalRecord& record) = 0;
};

class TRemovedDlg : public ModalDialog {
public:
    explicit TRemovedDlg(RemovedEntriesActions& actions);
    INT_PTR Execute(HINSTANCE instance, HWND owner) { return ShowModal(instance, owner); }

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    void FillList();
    // The records of the selected rows, copied before anything acts on them.
    std::vector<RemovalRecord> SelectedRecords() const;

    RemovedEntriesActions& actions_;
    std::vector<RemovalRecord> shown_;  // in row order: newest first
};

}  // namespace pellaro
