// The settings dialog: "Load at startup" (the program's own Run value), the
// shading of the entry list, and the update check at start. A setting an
// administrator's policy enforces shows the policy's choice, greyed.
#pragma once

#include <functional>
#include <string>

#include "app/AdminPolicy.h"
#include "ui/ModalDialog_win.h"

namespace pellaro {

struct SettingsChoices {
    bool loadAtStartup = false;
    bool disableLightDark = false;
    bool updateCheckAtStart = true;
};

class TSettingsDlg : public ModalDialog {
public:
    // `isAdministrator` decides where the Run value goes (tests replace it).
    explicit TSettingsDlg(std::string programPath, std::function<bool()> isAdministrator = nullptr);

    // Fills the dialog from the registry and shows it modally.
    INT_PTR Execute(HINSTANCE instance, HWND owner);
    // What the dialog shows: the Run value present in its exact form (or
    // ForceStartup), "DisableLightDark" exactly "1", "UpdateCheckAtStart"
    // not "0"; the policy's choice where it enforces one.
    SettingsChoices ReadChoices() const;
    // The Run value under HKEY_LOCAL_MACHINE for an administrator, else under
    // HKEY_CURRENT_USER, never both; then the other settings. What the
    // policy enforces is left as it is.
    void StoreChoices(const SettingsChoices& choices) const;

    // Set for the first run: "Load at startup" shows ticked at every opening.
    bool ForceStartup = false;
    // The policy in force (none: nothing is enforced).
    const AdminPolicy* Policy = nullptr;

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    void save_btnClick();

    std::string programPath_;
    std::function<bool()> isAdministrator_;
    SettingsChoices shown_;
};

}  // namespace pellaro
