// The main window and an administrator's policy: read at start-up and
// whenever a policy key changes, judged by at the next scan, its settings
// put in force, and what it locks greyed out.
#include "app/AdminPolicy_win.h"
#include "app/Settings_win.h"
#include "app/U_MainDlg.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/WatchedLocations_win.h"
#include "resource.h"
#include "win32/WideText.h"

namespace pellaro {

std::vector<WatchTarget> TMainDlg::WatchTargets() const {
    std::vector<WatchTarget> targets = StartupWatchTargets(wow64_);
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        WatchTarget target;
        target.tag = kPolicyWatchTag;
        target.root = root;
        target.keyPath = Widen(kPolicyKeyPath);
        target.view = NativeView();
        target.subtree = true;  // the list subkeys
        targets.push_back(std::move(target));
    }
    return targets;
}

// An unchanged policy changes nothing and logs nothing.
void TMainDlg::ReadPolicy() {
    policyDue_ = false;
    AdminPolicy policy = ReadAdminPolicy(&log_);
    if (policyRead_ && policy == policy_) return;
    const bool first = !policyRead_;
    policyRead_ = true;
    policy_ = std::move(policy);
    policy_.ApplyTo(guard_.Policy());
    if (!first || policy_.Any()) LogAdd(&log_, "Policy : " + policy_.Summary(), kLogInfo);
    EnforceLoadAtStartup();
    const bool listsOpen = guard_.UserListsEnabled();
    EnableWindow(GetDlgItem(Handle(), IDC_WHITE_BTN), listsOpen);
    EnableWindow(GetDlgItem(Handle(), IDC_BLACK_BTN), listsOpen);
}

// The program's own Run value as the policy wants it, where the user's
// rights allow.
void TMainDlg::EnforceLoadAtStartup() {
    const std::optional<bool> load = policy_.LoadAtStartup();
    const std::string command = OwnCommand(options_.programPath);
    if (!load || LoadsAtStartup(command) == *load) return;
    SetLoadAtStartup(*load, command, IsAdministrator());
    LogAdd(&log_,
           std::string("Load at startup set by policy : ") + (*load ? "on" : "off") +
               (LoadsAtStartup(command) == *load ? "" : " (not allowed for this user)"),
           kLogInfo);
}

bool TMainDlg::UpdateCheckAtStart() const {
    return policy_.UpdateCheckAtStart().value_or(SettingOrDefault(kUpdateCheckAtStart) != "0");
}

}  // namespace pellaro
