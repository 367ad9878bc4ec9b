/*
 * Execute reads the current choices into shown_ and then shows the dialog modally. OnInit copies
 * shown_ into the three check boxes and greys any setting the policy enforces. OK passes the
 * boxes' states to StoreChoices and ends the dialog. The policy's choice wins when reading, and
 * storing skips every setting the policy enforces, so those registry values are left as they are.
 */
#include "app/U_SettingsDlg.h"

#include "app/Settings_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/PloFct.h"
#include "resource.h"

namespace pellaro {

// With no function given, the default calls IsAdministrator at each store, so the answer is never
// fixed at construction.
TSettingsDlg::TSettingsDlg(std::string programPath, std::function<bool()> isAdministrator)
    : ModalDialog(IDD_SETTINGS),
      programPath_(std::move(programPath)),
      isAdministrator_(isAdministrator ? std::move(isAdministrator)
                                       : [] { return IsAdministrator(); }) {}

SettingsChoices TSettingsDlg::ReadChoices() const {
    const std::string command = OwnCommand(programPath_);
    // A present Run value or ForceStartup ticks the box; an absent "UpdateCheckAtStart" counts as
    // on, because only "0" turns it off.
    SettingsChoices choices{LoadsAtStartup(command) || ForceStartup,
                            ReadSetting(kDisableLightDark.name) == "1",
                            SettingOrDefault(kUpdateCheckAtStart) != "0"};
    if (Policy) {
        choices.loadAtStartup = Policy->LoadAtStartup().value_or(choices.loadAtStartup);
        choices.updateCheckAtStart =
            Policy->UpdateCheckAtStart().value_or(choices.updateCheckAtStart);
    }
    return choices;
}

void TSettingsDlg::StoreChoices(const SettingsChoices& choices) const {
    // The Run value is touched only when the policy has no LoadAtStartup choice, so an enforced
    // value is neither added nor removed.
    if (!Policy || !Policy->LoadAtStartup()) {
        SetLoadAtStartup(choices.loadAtStartup, OwnCommand(programPath_), isAdministrator_());
    }
    WriteBoolSetting(kDisableLightDark.name, choices.disableLightDark);
    if (!Policy || !Policy->UpdateCheckAtStart()) {
        WriteBoolSetting(kUpdateCheckAtStart.name, choices.updateCheckAtStart);
    }
}

INT_PTR TSettingsDlg::Execute(HINSTANCE instance, HWND owner) {
    // The choices are read again at each opening, so the boxes reflect registry changes made since
    // the last one.
    shown_ = ReadChoices();
    return ShowModal(instance, owner);
}

void TSettingsDlg::OnInit() {
    SetChecked(IDC_STARTUP_CHK, shown_.loadAtStartup);
    SetChecked(IDC_DISLDBACK_CHK, shown_.disableLightDark);
    SetChecked(IDC_UPDATECHECK_CHK, shown_.updateCheckAtStart);
    const bool loadEnforced = Policy && Policy->LoadAtStartup();
    const bool checkEnforced = Policy && Policy->UpdateCheckAtStart();
    EnableWindow(Item(IDC_STARTUP_CHK), !loadEnforced);
    EnableWindow(Item(IDC_UPDATECHECK_CHK), !checkEnforced);
    ShowWindow(Item(IDC_SETTINGS_POLICY_TXT), loadEnforced || checkEnforced ? SW_SHOW : SW_HIDE);
    CenterOnOwner();
}

bool TSettingsDlg::OnCommand(int id) {
    // Only OK stores anything; every other command id returns false without writing.
    if (id != IDOK) return false;
    save_btnClick();
    return true;
}

void TSettingsDlg::save_btnClick() {
    StoreChoices(
        {Checked(IDC_STARTUP_CHK), Checked(IDC_DISLDBACK_CHK), Checked(IDC_UPDATECHECK_CHK)});
    End(IDOK);
}

}  // namespace pellaro
