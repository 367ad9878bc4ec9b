// The settings dialog: "Load at startup" (the program's own Run value) and
// the shading of the entry list.
#pragma once

#include <functional>
#include <string>

#include "ui/ModalDialog_win.h"

namespace pellaro {

struct SettingsChoices {
    bool loadAtStartup = false;
    bool disableLightDark = false;
};

class TSettingsDlg : public ModalDialog {
public:
    // `isAdministrator` decides where the Run value goes (tests replace it).
    explicit TSettingsDlg(std::string programPath, std::function<bool()> isAdministrator = nullptr);

    // Fills the dialog from the registry and shows it modally.
    INT_PTR Execute(HINSTANCE instance, HWND owner);
    // What the dialog shows: the Run value present in its exact form (or
    // ForceStartup), and "DisableLightDark" exactly "1".
    SettingsChoices ReadChoices() const;
    // The Run value under HKEY_LOCAL_MACHINE for an administrator, else under
    // HKEY_CURRENT_USER, never both; then the shading setting.
    void StoreChoices(const SettingsChoices& choices) const;

    // Set for the first run: "Load at startup" shows ticked at every opening.
    bool ForceStartup = false;

private:
    void OnInit() override;
    bool OnCommand(int id) override;
    void save_btnClick();

    std::string programPath_;
    std::function<bool()> isAdministrator_;
    SettingsChoices shown_;
};

}  // namespace pellaro
