// An administrator's policy with the real exe: written with reg.exe into
// the policy keys, as a script or Group Policy writes them, then the
// program started.
#include <gtest/gtest.h>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "monitor/PloFct.h"
#include "resource.h"
#include "win32/Registry.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Both roots use this path, and list subkeys are appended to it.
constexpr char kPolicy[] = "SOFTWARE\\Policies\\Dunmere\\Pellaro";

// reg.exe in the machine's own view, as an administrator runs it.
bool Reg(std::vector<std::string> arguments) {
    // /f writes without a prompt, and /reg:64 targets the 64-bit registry view.
    arguments.push_back("/f");
    arguments.push_back("/reg:64");
    const Process process = Launch("C:\\windows\\system32\\reg.exe", arguments);
    // A timeout yields STILL_ACTIVE, which is not 0, so it counts as a failure.
    return WaitForExit(process, 20000) == 0;
}

// subkey is either empty or starts with a backslash, e.g. "\\WhiteList" gives
// HKLM\SOFTWARE\Policies\Dunmere\Pellaro\WhiteList.
bool SetPolicyText(const char* root, const std::string& subkey, const std::string& name,
                   const std::string& text) {
    return Reg({"add", std::string(root) + "\\" + kPolicy + subkey, "/v", name, "/t", "REG_SZ",
                "/d", text});
}

bool SetPolicyNumber(const char* root, const std::string& name, int number) {
    return Reg({"add", std::string(root) + "\\" + kPolicy, "/v", name, "/t", "REG_DWORD", "/d",
                std::to_string(number)});
}

// Both policy keys go at the end, whatever the test did.
struct PolicyKeys {
    // This runs from the destructor, so the keys go even when an ASSERT ends the test early.
    // RegDeleteTreeW removes the Dunmere key together with every subkey.
    ~PolicyKeys() {
        for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegDeleteTreeW(root, L"SOFTWARE\\Policies\\Dunmere");
        }
    }
};

}  // namespace

TEST(PolicyE2e, ThePolicysListsUnknownEntriesAndSettingsAreInForce) {
    // Leftover user lists or a journal from earlier tests would otherwise add to what the policy
    // decides.
    for (const char* file : {"white.lst", "black.lst", "removed.journal"}) {
        DeleteFileW(Widen(test::DataFolder() + file).c_str());
    }
    test::InstalledMark installed;
    test::ProgramCopy program("policy", false);
    {
        // The copy starts with its snapshot deleted. This quiet run saves a fresh one, so every
        // value written after it counts as unknown on the next start.
        Running first = StartThroughFirstScan(program.Path());  // the snapshot of a run
        ASSERT_NE(first.window, nullptr);
        ASSERT_EQ(Stop(first), 0u);
    }
    PolicyKeys keys;
    ASSERT_TRUE(SetPolicyText("HKLM", "", "UnknownEntries", "remove"));
    // HKLM says remove and HKCU says allow. The unknown entry must still go, so the machine's
    // value wins.
    ASSERT_TRUE(SetPolicyText("HKCU", "", "UnknownEntries", "allow")) << "the machine's wins";
    // A tab-separated location, name and command; the "*" command lets any path through, as
    // checked below.
    ASSERT_TRUE(SetPolicyText("HKLM", "\\WhiteList", "Updater", "HKCU:Run\tPT Updater\t*"));
    ASSERT_TRUE(SetPolicyText("HKCU", "\\BlackList", "1", "HKCU:Run\tPT Policy Bad\tC:\\bad.exe"));
    ASSERT_TRUE(SetPolicyNumber("HKLM", "LoadAtStartup", 0));
    ASSERT_TRUE(SetPolicyNumber("HKCU", "UpdateCheckAtStart", 0));
    // Its own Run value, as "Load at startup" left it: the policy says no.
    test::TemporaryValue own(HKEY_CURRENT_USER, test::kRunPath, 0, "Pellaro",
                             OwnCommand(program.Path()));
    test::TemporaryValue updater(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Updater",
                                 "C:\\Updater\\v7\\updater.exe /bg");
    test::TemporaryValue bad(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Policy Bad", "C:\\bad.exe");
    test::TemporaryValue unknown(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Policy Unknown",
                                 "C:\\unknown.exe");

    // The second start judges the four values against the first run's snapshot.
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    EXPECT_TRUE(WaitUntil(
        [] {
            return !test::UserRunValueExists("PT Policy Bad") &&
                   !test::UserRunValueExists("PT Policy Unknown");
        },
        5000));
    EXPECT_TRUE(test::UserRunValueExists("PT Updater")) << "allowed whatever its path";
    EXPECT_FALSE(test::UserRunValueExists("Pellaro")) << "load at startup: off by policy";
    // "New entr" is a prefix of the warning's caption, "New entry detected !".
    EXPECT_EQ(FindTopWindow("New entr", running.process.id), nullptr) << "nothing asked";

    // While it runs: a new entry is removed at once, and a changed policy
    // holds for the next one.
    test::TemporaryValue later(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Policy Later",
                               "C:\\later.exe");
    // The policy read at start still says remove, so an entry added while running is removed at
    // once.
    EXPECT_TRUE(WaitUntil([] { return !test::UserRunValueExists("PT Policy Later"); }, 5000));
    // Changed while running: the next unknown entry should bring a warning, and the user's list
    // buttons should lock.
    ASSERT_TRUE(SetPolicyText("HKLM", "", "UnknownEntries", "ask"));
    ASSERT_TRUE(SetPolicyNumber("HKCU", "UserListsDisabled", 1));
    test::TemporaryValue asked(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Policy Asked",
                               "C:\\asked.exe");
    // The fields come back as name, command, location, and "Remove" answers the warning.
    EXPECT_EQ(AnswerWarning(running, "Remove"),
              (std::vector<std::string>{"PT Policy Asked", "C:\\asked.exe", "HKCU:Run"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(running.window, IDC_WHITE_BTN)))
        << "the user's lists are locked";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(running.window, IDC_BLACK_BTN)));

    // The settings the policy enforces show its choice, greyed, with a note.
    InvokeCommand(running.window, IDM_SETTINGS);
    HWND settings = WaitForTopWindow("Settings", 5000, running.process.id);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(settings) != FALSE; }, 5000))
        << "set up and shown";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(settings, IDC_STARTUP_CHK)));
    EXPECT_EQ(IsDlgButtonChecked(settings, IDC_STARTUP_CHK), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(settings, IDC_UPDATECHECK_CHK)));
    EXPECT_EQ(IsDlgButtonChecked(settings, IDC_UPDATECHECK_CHK), BST_UNCHECKED);
    // A setting the policy does not enforce stays enabled, unlike the two above.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(settings, IDC_DISLDBACK_CHK)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(settings, IDC_SETTINGS_POLICY_TXT)));
    PostMessageW(settings, WM_CLOSE, 0, 0);
    // The settings dialog is closed first, then Stop posts WM_CLOSE to the main window.
    EXPECT_EQ(Stop(running), 0u);

    // The log is read after the exit. The policy summary counts one line in each list and records
    // "remove", the value at start, not the later "ask".
    const std::string log = test::FileText(test::DataFolder() + "Pellaro.log");
    for (const char* line :
         {"\tRemoved by policy : HKCU:Run\tPT Policy Unknown\tC:\\unknown.exe\r\n",
          "\tRemoved by policy : HKCU:Run\tPT Policy Later\tC:\\later.exe\r\n",
          "\tAuto remove : PT Policy Bad [C:\\bad.exe]\r\n",
          "\tPolicy : white list 1 lines, black list 1 lines, unknown entries remove, user lists "
          "enabled, load at startup off, update check at start off\r\n",
          "\tLoad at startup set by policy : off\r\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    // An entry the white list allows leaves no trace in the log.
    EXPECT_EQ(log.find("PT Updater"), std::string::npos) << "not even logged";
}
