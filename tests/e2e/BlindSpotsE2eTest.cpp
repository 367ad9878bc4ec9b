// The locations beyond the Run keys and the Startup folders, REG_EXPAND_SZ
// values, and "Run now" as Windows runs a command, with the real exe.
#include <gtest/gtest.h>

#include <functional>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "win32/Registry.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// Key paths relative to HKCU or HKLM, used by the cases below together with a WOW64 view flag.
constexpr char kPoliciesRun[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run";
constexpr char kWindows[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// The string data of a value, or "(none)".
std::string ValueData(HKEY root, const char* path, REGSAM view, const char* name) {
    // Reads through the given view (0, KEY_WOW64_64KEY or KEY_WOW64_32KEY). A missing key and a
    // value that is not found both give "(none)", the text the removal waits compare against.
    RegKey key = OpenKey(root, std::string(path), KEY_READ | view);
    std::string data;
    if (!key || ReadStringValue(key.get(), Widen(name), data, true) != StringValue::kFound) {
        return "(none)";
    }
    return data;
}

void SetValue(HKEY root, const char* path, REGSAM view, const char* name, DWORD type,
              const std::string& data) {
    // Creates the key if needed and writes the data as UTF-16 with its terminating null counted in
    // the size, e.g. "explorer.exe" (12 characters) is written as 26 bytes.
    RegKey key = CreateKey(root, std::string(path), KEY_SET_VALUE | view);
    const std::wstring wide = Widen(data);
    RegSetValueExW(key.get(), Widen(name).c_str(), 0, type,
                   reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

void DeleteValue(HKEY root, const char* path, REGSAM view, const char* name) {
    // Deletes only when the key opens; a missing key is left as it is.
    if (RegKey key = OpenKey(root, std::string(path), KEY_SET_VALUE | view)) {
        RegDeleteValueW(key.get(), Widen(name).c_str());
    }
}

}  // namespace

TEST(BlindSpotsE2e, NewLocationsAndExpandableValuesAreWarnedAboutAndRemoved) {
    test::ProgramCopy program("blind-spots", true);
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    // Each case names the tag the warning is expected to show, where and under which view the
    // value is written, and its type and data.
    const struct {
        const char* tag;
        HKEY root;
        const char* path;
        REGSAM view;
        const char* name;  // written; also the entry's name
        DWORD type;
        const char* data;
    } cases[] = {
        {"HKCU:Run", HKEY_CURRENT_USER, test::kRunPath, 0, "PT Expand", REG_EXPAND_SZ,
         "%SystemRoot%\\pt-expand.exe"},
        {"HKCU:PoliciesRun", HKEY_CURRENT_USER, kPoliciesRun, 0, "PT Policy", REG_SZ,
         "C:\\policy-user.exe"},
        {"HKLM:PoliciesRun", HKEY_LOCAL_MACHINE, kPoliciesRun, KEY_WOW64_64KEY, "PT Policy", REG_SZ,
         "C:\\policy-64.exe"},
        {"HKLM64:PoliciesRun", HKEY_LOCAL_MACHINE, kPoliciesRun, KEY_WOW64_32KEY, "PT Policy",
         REG_SZ, "C:\\policy-32.exe"},
        {"HKCU:Load", HKEY_CURRENT_USER, kWindows, 0, "Load", REG_SZ, "C:\\legacy-load.exe"},
    };
    // Cases run one at a time against the same running copy: write the value, answer its warning
    // with Remove, wait for the value to vanish, then delete it anyway so a failed removal does
    // not linger into the next case.
    for (const auto& c : cases) {
        SetValue(c.root, c.path, c.view, c.name, c.type, c.data);
        // Where Windows shares the policy key between the views (Wine does),
        // a value is listed once, under the native tag.
        std::string tag = c.tag;
        if (tag == "HKLM64:PoliciesRun" &&
            ValueData(c.root, c.path, KEY_WOW64_64KEY, c.name) == c.data) {
            tag = "HKLM:PoliciesRun";
        }
        // AnswerWarning returns the warning's three Edit fields in window order: name, data and
        // tag. The REG_EXPAND_SZ case therefore expects the literal %SystemRoot% text, not an
        // expanded path.
        EXPECT_EQ(AnswerWarning(running, "Remove"), (std::vector<std::string>{c.name, c.data, tag}))
            << c.tag << ": listed as stored, unexpanded";
        EXPECT_TRUE(
            WaitUntil([&] { return ValueData(c.root, c.path, c.view, c.name) == "(none)"; }, 5000))
            << c.tag << ": removed";
        DeleteValue(c.root, c.path, c.view, c.name);
    }
    Sleep(2500);  // a full poll period
    // Runs after the last case is cleaned up. Any warning seen now would be an entry reported a
    // second time.
    EXPECT_FALSE(FindTopWindow("New entry detected !", running.process.id))
        << "no entry was listed twice";
    EXPECT_EQ(Stop(running), 0u);
}

// Without its shell Windows cannot log on: "Remove" puts the default back.
TEST(BlindSpotsE2e, AChangedWinlogonShellIsWarnedAboutAndRemoveRestoresTheDefault) {
    // Precondition: Shell must hold the default before the program starts, otherwise a restored
    // default could not be told from an untouched value.
    ASSERT_EQ(ValueData(HKEY_LOCAL_MACHINE, kWinlogon, KEY_WOW64_64KEY, "Shell"), "explorer.exe");
    test::ProgramCopy program("winlogon", true);
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    // Keeps explorer.exe and appends a second program; the warning must list this whole string
    // under HKLM:Shell.
    const std::string changed = "explorer.exe, C:\\pt-shell.exe";
    SetValue(HKEY_LOCAL_MACHINE, kWinlogon, KEY_WOW64_64KEY, "Shell", REG_SZ, changed);
    EXPECT_EQ(AnswerWarning(running, "Remove"),
              (std::vector<std::string>{"Shell", changed, "HKLM:Shell"}));
    EXPECT_TRUE(WaitUntil(
        [] {
            return ValueData(HKEY_LOCAL_MACHINE, kWinlogon, KEY_WOW64_64KEY, "Shell") ==
                   "explorer.exe";
        },
        5000))
        << "the default is back, the value kept";
    EXPECT_EQ(Stop(running), 0u);
    // Writes the default back even after a failed expectation, so the precondition holds for later
    // runs.
    SetValue(HKEY_LOCAL_MACHINE, kWinlogon, KEY_WOW64_64KEY, "Shell", REG_SZ, "explorer.exe");
}

// The Run value quotes a path that contains spaces and adds two arguments. The expected
// "--flag|value" from the marker program asserts that the path was not split at its spaces and
// that both arguments arrived separately.
TEST(BlindSpotsE2e, RunNowSplitsAQuotedPathFromItsArguments) {
    const std::string folder = "C:\\Program Files\\PT Some Dir";
    CreateDirectoryW(Widen(folder).c_str(), nullptr);
    const std::string tool = folder + "\\tool.exe";
    ASSERT_TRUE(CopyFileW(Widen(test::WindowsPathOf(PELLARO_MARKER_UNIX)).c_str(),
                          Widen(tool).c_str(), FALSE));
    // Removes any marker.txt from an earlier run so the wait below only sees this run's output.
    DeleteFileW(Widen(folder + "\\marker.txt").c_str());
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Run Split",
                               "\"" + tool + "\" --flag value");
    test::ProgramCopy program("run-split", true);
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    HWND list = FindChildByClass(running.window, "SysListView32");
    ASSERT_TRUE(WaitUntil([&] { return ListViewFindRow(list, 1, "PT Run Split") >= 0; }, 10000));
    SelectListViewRow(list, ListViewFindRow(list, 1, "PT Run Split"));
    ASSERT_TRUE(ClickButton(running.window, "Run now"));
    EXPECT_TRUE(WaitUntil([&] { return WideFileExists(folder + "\\marker.txt"); }, 10000));
    EXPECT_EQ(test::FileText(folder + "\\marker.txt"), "--flag|value");
    EXPECT_EQ(Stop(running), 0u);
    // Clears the copied tool and its marker, then removes the folder under Program Files.
    DeleteFolderFiles(folder, "*");
    RemoveDirectoryW(Widen(folder).c_str());
}

TEST(BlindSpotsE2e, AnOldBlackListLineStillMatches) {
    // Creates the data folder first, so black.lst can be written before the program's first start.
    test::MakeDataFolder();
    // A line as the first versions wrote it.
    ASSERT_TRUE(WriteFileAtomically(test::DataFolder() + "black.lst",
                                    "HKCU:Run\tPT Old Black\tC:\\old.exe\r\n"));
    test::TemporaryValue value(HKEY_CURRENT_USER, test::kRunPath, 0, "PT Old Black", "C:\\old.exe");
    test::ProgramCopy program("old-black", true);
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);
    // Removal with no warning shown shows the old-format line was matched against the new value as
    // a blacklisted entry.
    EXPECT_TRUE(WaitUntil([] { return !test::UserRunValueExists("PT Old Black"); }, 10000));
    EXPECT_FALSE(FindTopWindow("New entry detected !", running.process.id));
    EXPECT_EQ(Stop(running), 0u);
    DeleteFileW(Widen(test::DataFolder() + "black.lst").c_str());
}
