// The new-entry warning: the user removes the entry, black-lists it (which
// removes it too) or white-lists it; the close box leaves it alone.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "monitor/PloFct.h"
#include "monitor/ProgramFacts.h"
#include "ui/ModalDialog_win.h"
#include "win32/Handles.h"

namespace pellaro {

// What the dialog's buttons do, carried out by the main window.
class WarningActions {
public:
    virtual ~WarningActions() = default;
    virtual void AddToWhiteList(const TSuEntry& entry) = 0;
    virtual void AddToBlackList(const TSuEntry& entry) = 0;
    virtual void RemoveWarnedEntry(const TSuEntry& entry) = 0;
    // The warning has been painted for the first time.
    virtual void WarningShown() {}
};

class TWarningDlg : public ModalDialog {
public:
    explicit TWarningDlg(WarningActions& actions);

    // The entry shown; the scan copies the new entry here.
    TSuEntry Entry;
    bool ReEnabled = false;    // switched back on after Task Manager had it off
    bool ListsLocked = false;  // the policy locks the user's lists: no list buttons
    // Who made the entry's program, as known when the dialog opens.
    ProgramFacts Facts;

    // Shows newer facts of the program while the dialog is open.
    void ShowFacts(const ProgramFacts& facts);

    // Shows `Entry` topmost, centred on the screen, and waits for the user.
    // The main window is disabled meanwhile, also when it sits in the tray.
    INT_PTR ShowWarning(HINSTANCE instance, HWND mainWindow);
    // Makes the buttons' icons ahead of the first warning, which would
    // otherwise wait for them (a few times as long as any later one).
    void PrepareImages(HINSTANCE instance);

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    WarningActions& actions_;
    HINSTANCE instance_ = nullptr;
    // The buttons' icons, made once and kept: making them is a third of
    // what opening the warning costs.
    ImageList images_[3];
    int imageSize_ = 0;     // what they were made for
    bool painted_ = false;  // WarningShown was called
    static constexpr UINT_PTR kShownTimer = 1;
    static constexpr UINT kShownAtLatest = 200;  // ms
};

}  // namespace pellaro
