#include "app/U_SettingsDlg.h"

#include "app/AppInfo.h"
#include "app/Settings_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/PloFct.h"
#include "resource.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// The Run key in the program's own registry view: on 64-bit Windows the
// machine's value lands in the 32-bit programs' key.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

RegKey CreateRunKey(HKEY root, REGSAM access) {
    HKEY raw = nullptr;
    if (RegCreateKeyExW(root, kRunKey, 0, nullptr, 0, access, nullptr, &raw, nullptr) !=
        ERROR_SUCCESS) {
        return RegKey();
    }
    return RegKey(raw);
}

// Whether the Run key of `root` holds our value in exactly this form. Read
// access only: a standard user cannot open the machine's key for more, and
// would see the box unticked while the machine's value still starts us.
bool RunValueIs(HKEY root, const std::string& expected) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, kRunKey, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return false;
    RegKey key(raw);
    std::string text;
    return ReadStringValue(key.get(), Widen(kAppTitle), text) == StringValue::kFound &&
           text == expected;
}

void SetRunValue(HKEY key, bool present, const std::string& command) {
    const std::wstring name = Widen(kAppTitle);
    if (!present) {
        RegDeleteValueW(key, name.c_str());  // a missing value is no error
        return;
    }
    const std::wstring text = Widen(command);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

TSettingsDlg::TSettingsDlg(std::string programPath, std::function<bool()> isAdministrator)
    : ModalDialog(IDD_SETTINGS),
      programPath_(std::move(programPath)),
      isAdministrator_(isAdministrator ? std::move(isAdministrator)
                                       : [] { return IsAdministrator(); }) {}

SettingsChoices TSettingsDlg::ReadChoices() const {
    const std::string command = OwnCommand(programPath_);
    const bool machine = RunValueIs(HKEY_LOCAL_MACHINE, command);
    const bool user = RunValueIs(HKEY_CURRENT_USER, command);
    return {machine || user || ForceStartup, ReadSetting("DisableLightDark") == "1"};
}

void TSettingsDlg::StoreChoices(const SettingsChoices& choices) const {
    const std::string command = OwnCommand(programPath_);
    const bool administrator = isAdministrator_();
    if (administrator) {
        if (RegKey machine = CreateRunKey(HKEY_LOCAL_MACHINE, KEY_WRITE)) {
            SetRunValue(machine.get(), choices.loadAtStartup, command);
        }
    }
    if (RegKey user = CreateRunKey(HKEY_CURRENT_USER, KEY_WRITE)) {
        SetRunValue(user.get(), false, command);
        if (choices.loadAtStartup && !administrator) SetRunValue(user.get(), true, command);
    }
    WriteBoolSetting("DisableLightDark", choices.disableLightDark);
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
