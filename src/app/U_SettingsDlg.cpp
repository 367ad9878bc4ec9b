#include "app/U_SettingsDlg.h"

#include "app/Settings_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/PloFct.h"
#include "resource.h"

namespace pellaro {

TSettingsDlg::TSettingsDlg(std::string programPath, std::function<bool()> isAdministrator)
    : ModalDialog(IDD_SETTINGS),
      programPath_(std::move(programPath)),
      isAdministrator_(isAdministrator ? std::move(isAdministrator)
                                       : [] { return IsAdministrator(); }) {}

SettingsChoices TSettingsDlg::ReadChoices() const {
    const std::string command = OwnCommand(programPath_);
    return {LoadsAtStartup(command) || ForceStartup, ReadSetting(kDisableLightDark.name) == "1"};
}

void TSettingsDlg::StoreChoices(const SettingsChoices& choices) const {
    SetLoadAtStartup(choices.loadAtStartup, OwnCommand(programPath_), isAdministrator_());
    WriteBoolSetting(kDisableLightDark.name, choices.disableLightDark);
}

INT_PTR TSettingsDlg::Execute(HINSTANCE instance, HWND owner) {
    shown_ = ReadChoices();
    return ShowModal(instance, owner);
}

void TSettingsDlg::OnInit() {
    SetChecked(IDC_STARTUP_CHK, shown_.loadAtStartup);
    SetChecked(IDC_DISLDBACK_CHK, shown_.disableLightDark);
    CenterOnOwner();
}

bool TSettingsDlg::OnCommand(int id) {
    if (id != IDOK) return false;
    save_btnClick();
    return true;
}

void TSettingsDlg::save_btnClick() {
    StoreChoices({Checked(IDC_STARTUP_CHK), Checked(IDC_DISLDBACK_CHK)});
    End(IDOK);
}

}  // namespace pellaro
