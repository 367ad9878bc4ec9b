// The other registry places Windows starts programs from, with the real exe:
// each written as the programs that use it write it, warned about,
// removed, and restored from "Removed Entries" byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include <optional>

#include "Driver.h"
#include "PellaroExe.h"
#include "RegistryFixture.h"
#include "actions/FileUtils_win.h"
#include "actions/RemovalJournal.h"
#include "resource.h"
#include "win32/Registry.h"

using namespace pellaro;
using namespace pellaro::driver;

namespace {

// The Winlogon path relative to its root. It is used under HKEY_CURRENT_USER for both the Userinit
// and the Shell places.
constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr char kShellFolders[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Returns the wide string's bytes with its terminating null, as string data is stored. For
// example, L"ab" with the 2-byte wchar_t of Windows gives 6 bytes.
std::string Utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()),
                       (text.size() + 1) * sizeof(wchar_t));
}

// Type and bytes together, compared by the defaulted ==. A restore with the right text but another
// type still counts as different.
struct RawValue {
    RawValue() = default;
    RawValue(DWORD valueType, std::string bytes) : type(valueType), data(std::move(bytes)) {}
    DWORD type = 0;
    std::string data;
    bool operator==(const RawValue&) const = default;
};

// A value as stored, or none.
std::optional<RawValue> ReadValue(HKEY root, const std::string& path, REGSAM view,
                                  const std::string& name) {
    // Gives nullopt both when the key cannot be opened and when the value cannot be read, so
    // callers cannot tell a missing key from a missing value.
    RegKey key = OpenKey(root, path, KEY_READ | view);
    RawValue value;
    if (!key || !ReadRawValue(key.get(), Widen(name), value.type, value.data)) return std::nullopt;
    return value;
}

void WriteValue(HKEY root, const std::string& path, REGSAM view, const std::string& name,
                const RawValue& value) {
    // Goes through CreateKey, so a key that did not exist is written into rather than skipped.
    RegKey key = CreateKey(root, path, KEY_SET_VALUE | view);
    WriteRawValue(key.get(), Widen(name), value.type, value.data);
}

// A value put back as it was before the test, or deleted when there was none.
void PutBack(HKEY root, const std::string& path, REGSAM view, const std::string& name,
             const std::optional<RawValue>& before) {
    // A value that existed is rewritten with its old type and bytes. Otherwise it is deleted only
    // if its key still opens.
    if (before) {
        WriteValue(root, path, view, name, *before);
    } else if (RegKey key = OpenKey(root, path, KEY_SET_VALUE | view)) {
        pellaro::DeleteValue(key.get(), Widen(name));
    }
}

// A key with everything below it, in its view.
void DeleteTree(HKEY root, const std::string& path, REGSAM view) {
    // Splits at the last backslash, opens the parent and deletes the last part with everything
    // below it. For example, "A\\B\\0001" opens "A\\B" and deletes "0001".
    const size_t slash = path.rfind('\\');
    if (RegKey parent = OpenKey(root, path.substr(0, slash), KEY_ALL_ACCESS | view)) {
        RegDeleteTreeW(parent.get(), Widen(path.substr(slash + 1)).c_str());
    }
}

// What removing an entry must leave behind: the value gone, the value set back to the default
// Windows gives it, or the value's whole key gone.
enum class Effect { kDeleted, kDefault, kKeyDeleted };

// One place Windows starts programs from. Tag, entryName and command are the three texts expected
// in the warning, and the tag and entry name identify the row in "Removed Entries".
struct Door {
    const char* tag;
    HKEY root;
    std::string path;  // the key the value is written in
    const char* value;
    RawValue written;
    const char* entryName;
    const char* command;
    Effect effect;
    RawValue windowsDefault = {};  // what kDefault writes
    std::string cleanUpKey = {};   // deleted at the end, when given
};

}  // namespace

TEST(RegistryDoorsE2e, EachPlaceIsWarnedAboutRemovedAndRestoredByteForByte) {
    // HKEY_LOCAL_MACHINE is opened in the 64-bit view so that reads and writes reach the same keys
    // the program watches. The view lambda applies this only to that root.
    const REGSAM native = KEY_WOW64_64KEY;
    const std::string windowsNt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
    std::vector<Door> doors;
    // A RunOnceEx entry is named by its numbered subkey and value together. Its cleanUpKey is that
    // subkey, which did not exist before the test.
    doors.push_back(Door{"HKLM:RunOnceEx",
                         HKEY_LOCAL_MACHINE,
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\0001",
                         "Line1",
                         {REG_SZ, Utf16(L"C:\\pt\\once.exe /q")},
                         "0001\\Line1",
                         "C:\\pt\\once.exe /q",
                         Effect::kDeleted,
                         {},
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\0001"});
    // A value in a Depend subkey. Its cleanup deletes the numbered key above it, so Depend goes
    // too.
    doors.push_back(Door{"HKLM:RunOnceEx",
                         HKEY_LOCAL_MACHINE,
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\0002\\Depend",
                         "Dep1",
                         {REG_EXPAND_SZ, Utf16(L"%SystemRoot%\\pt-dep.exe")},
                         "0002\\Depend\\Dep1",
                         "%SystemRoot%\\pt-dep.exe",
                         Effect::kDeleted,
                         {},
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\0002"});
    // The entry name joins the component's key name with its display name. That display name is
    // written as the key's default value before StubPath.
    doors.push_back(Door{"HKLM:ActiveSetup",
                         HKEY_LOCAL_MACHINE,
                         "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{PT-0001}",
                         "StubPath",
                         {REG_EXPAND_SZ, Utf16(L"%SystemRoot%\\pt-stub.exe /install")},
                         "{PT-0001} (PT Component)",
                         "%SystemRoot%\\pt-stub.exe /install",
                         Effect::kDeleted,
                         {},
                         "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{PT-0001}"});
    // kDefault: removal resets the value to an empty string rather than deleting it, so the check
    // compares it with windowsDefault.
    doors.push_back(Door{"HKLM:AppInit",
                         HKEY_LOCAL_MACHINE,
                         windowsNt + "Windows",
                         "AppInit_DLLs",
                         {REG_SZ, Utf16(L"C:\\pt\\hook.dll")},
                         "AppInit_DLLs (not loaded)",
                         "C:\\pt\\hook.dll",
                         Effect::kDefault,
                         RawValue{REG_SZ, Utf16(L"")}});
    doors.push_back(Door{"HKLM:Debugger",
                         HKEY_LOCAL_MACHINE,
                         windowsNt + "Image File Execution Options\\pt-victim.exe",
                         "Debugger",
                         {REG_SZ, Utf16(L"C:\\pt\\dbg.exe")},
                         "pt-victim.exe",
                         "C:\\pt\\dbg.exe",
                         Effect::kDeleted,
                         {},
                         windowsNt + "Image File Execution Options\\pt-victim.exe"});
    doors.push_back(Door{"HKCU:LogonScript",
                         HKEY_CURRENT_USER,
                         "Environment",
                         "UserInitMprLogonScript",
                         {REG_SZ, Utf16(L"C:\\pt\\logon.cmd")},
                         "UserInitMprLogonScript",
                         "C:\\pt\\logon.cmd",
                         Effect::kDeleted});
    // Two strings plus one extra wide null end the multi-string. The command shows them joined by
    // " | ", and the default keeps only the first.
    doors.push_back(Door{"HKLM:BootExecute",
                         HKEY_LOCAL_MACHINE,
                         "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                         "BootExecute",
                         {REG_MULTI_SZ, Utf16(L"autocheck autochk *") + Utf16(L"C:\\pt\\boot.exe") +
                                            std::string(2, '\0')},
                         "BootExecute",
                         "autocheck autochk * | C:\\pt\\boot.exe",
                         Effect::kDefault,
                         RawValue{REG_MULTI_SZ, MultiStringData("autocheck autochk *")}});
    // Removal keeps the leading "rdpclip" item and drops what was appended after the comma.
    doors.push_back(Door{"HKLM:RdpStartup",
                         HKEY_LOCAL_MACHINE,
                         "SYSTEM\\CurrentControlSet\\Control\\Terminal Server\\Wds\\rdpwd",
                         "StartupPrograms",
                         {REG_SZ, Utf16(L"rdpclip,C:\\pt\\rdp.exe")},
                         "StartupPrograms",
                         "rdpclip,C:\\pt\\rdp.exe",
                         Effect::kDefault,
                         RawValue{REG_SZ, Utf16(L"rdpclip")}});
    doors.push_back(Door{"HKLM:BootVerification",
                         HKEY_LOCAL_MACHINE,
                         "SYSTEM\\CurrentControlSet\\Control\\BootVerificationProgram",
                         "ImagePath",
                         {REG_EXPAND_SZ, Utf16(L"C:\\pt\\verify.exe")},
                         "ImagePath",
                         "C:\\pt\\verify.exe",
                         Effect::kDeleted});
    // A redirected Startup folder is removed by writing back the usual per-user path, unexpanded,
    // as REG_EXPAND_SZ.
    doors.push_back(Door{
        "HKCU:StartupFolder",
        HKEY_CURRENT_USER,
        kShellFolders,
        "Startup",
        {REG_EXPAND_SZ, Utf16(L"C:\\pt-moved-startup")},
        "Startup",
        "C:\\pt-moved-startup",
        Effect::kDefault,
        RawValue{REG_EXPAND_SZ, Utf16(L"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start "
                                      L"Menu\\Programs\\Startup")}});
    doors.push_back(Door{"HKCU:Userinit",
                         HKEY_CURRENT_USER,
                         kWinlogon,
                         "Userinit",
                         {REG_SZ, Utf16(L"C:\\pt\\userinit.exe")},
                         "Userinit",
                         "C:\\pt\\userinit.exe",
                         Effect::kDeleted});
    // The user's shell has no default of its own: removing it deletes it.
    doors.push_back(Door{"HKCU:Shell",
                         HKEY_CURRENT_USER,
                         kWinlogon,
                         "Shell",
                         {REG_SZ, Utf16(L"C:\\pt\\shell.exe")},
                         "Shell",
                         "C:\\pt\\shell.exe",
                         Effect::kDeleted});
    // kKeyDeleted: removing this entry deletes the whole package key. Restoring it must therefore
    // bring back the package's other values too, checked after the loop.
    doors.push_back(Door{"HKLM:Notify",
                         HKEY_LOCAL_MACHINE,
                         windowsNt + "Winlogon\\Notify\\PTPackage",
                         "DllName",
                         {REG_EXPAND_SZ, Utf16(L"C:\\pt\\notify.dll")},
                         "PTPackage",
                         "C:\\pt\\notify.dll",
                         Effect::kKeyDeleted,
                         {},
                         windowsNt + "Winlogon\\Notify\\PTPackage"});
    // Yields the 64-bit view for machine keys and no view flag for user keys.
    const auto view = [&](const Door& door) {
        return door.root == HKEY_LOCAL_MACHINE ? native : 0;
    };
    // Snapshots each value before anything is written. The entries are kept at the same index as
    // doors for PutBackAll.
    std::vector<std::optional<RawValue>> before;
    for (const Door& door : doors)
        before.push_back(ReadValue(door.root, door.path, view(door), door.value));
    // Put back on every way out: a run that stopped half-way would leave
    // the next runs a redirected Startup folder and entries to be asked.
    struct PutBackAll {
        const std::vector<Door>& doors;
        const std::vector<std::optional<RawValue>>& before;
        std::function<REGSAM(const Door&)> view;
        ~PutBackAll() {
            for (size_t i = 0; i < doors.size(); ++i) {
                const Door& door = doors[i];
                PutBack(door.root, door.path, view(door), door.value, before[i]);
                // The cleanup tree is deleted after the value is put back, so a key created only
                // for the test does not remain as an empty shell.
                if (!door.cleanUpKey.empty()) DeleteTree(door.root, door.cleanUpKey, view(door));
            }
            DeleteFileW(Widen(test::DataFolder() + kJournalFileName).c_str());
        }
    } putBackAll{doors, before, view};

    test::MakeDataFolder();
    // A journal from an earlier run is deleted so that "Removed Entries" lists only what this test
    // removes.
    DeleteFileW(Widen(test::DataFolder() + kJournalFileName).c_str());
    test::InstalledMark installed;
    test::ProgramCopy program("registry-doors", false);
    // Every write below happens after the first scan, so each one is seen as a new entry and
    // warned about.
    Running running = StartThroughFirstScan(program.Path());
    ASSERT_NE(running.window, nullptr);

    // The component's display name, and a package's other values, as their
    // installers write them before the value that starts something.
    WriteValue(HKEY_LOCAL_MACHINE, doors[2].path, native, "", {REG_SZ, Utf16(L"PT Component")});
    const RawValue startup{REG_SZ, Utf16(L"PTStart")};
    // REG_DWORD 1 as four little-endian bytes.
    const RawValue asynchronous{REG_DWORD, std::string("\1\0\0\0", 4)};
    WriteValue(HKEY_LOCAL_MACHINE, doors.back().path, native, "Startup", startup);
    WriteValue(HKEY_LOCAL_MACHINE, doors.back().path, native, "Asynchronous", asynchronous);
    // One place at a time: each warning is answered before the next value is written, so the
    // warnings come in door order.
    for (const Door& door : doors) {
        WriteValue(door.root, door.path, view(door), door.value, door.written);
        // AnswerWarning clicks Remove and returns the warning's texts. The comparison expects the
        // entry name, then the command, then the tag.
        EXPECT_EQ(AnswerWarning(running, "Remove"),
                  (std::vector<std::string>{door.entryName, door.command, door.tag}))
            << door.tag;
        // Removal is polled for up to 5 s, and the expected state depends on the door's effect.
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::optional<RawValue> now =
                    ReadValue(door.root, door.path, view(door), door.value);
                switch (door.effect) {
                    case Effect::kDeleted: return !now.has_value();
                    case Effect::kDefault: return now == door.windowsDefault;
                    case Effect::kKeyDeleted:
                        return !OpenKey(door.root, door.path, KEY_READ | view(door));
                }
                // Not reached for the three effects; it only gives the lambda a return after the
                // switch.
                return false;
            },
            5000))
            << door.tag << " " << door.entryName;
    }

    InvokeCommand(running.window, IDM_REMOVED);
    HWND dialog = WaitForTopWindow("Removed Entries", 10000, running.process.id);
    ASSERT_NE(dialog, nullptr);
    HWND removed = WaitForChildByClass(dialog, "SysListView32");
    ASSERT_NE(removed, nullptr);
    // What the dialog was shown from, for a run where it shows nothing: the
    // program is stopped first, so that its log is saved.
    const auto journalAndLog = [&] {
        Stop(running);
        return "\njournal:\n" + test::FileText(test::DataFolder() + kJournalFileName) + "\nlog:\n" +
               test::FileText(test::DataFolder() + "Pellaro.log");
    };
    for (const Door& door : doors) {
        // Column 3 of the list holds the entry name; up to 5 s is allowed for the row to appear.
        ASSERT_TRUE(
            WaitUntil([&] { return ListViewFindRow(removed, 3, door.entryName) >= 0; }, 5000))
            << door.entryName << " among " << ListViewRowCount(removed) << " rows"
            << journalAndLog();
        // The row must match both the name in column 3 and the tag in column 2. When several rows
        // match, the loop keeps the last one.
        int row = -1;
        for (int i = 0; i < ListViewRowCount(removed); ++i) {
            if (ListViewCellText(removed, i, 3) == door.entryName &&
                ListViewCellText(removed, i, 2) == door.tag) {
                row = i;
            }
        }
        ASSERT_GE(row, 0) << door.tag << " " << door.entryName;
        SelectListViewRow(removed, row);
        ASSERT_TRUE(ClickButton(dialog, "Restore"));
        // Equality covers the type as well as every byte, for example a REG_EXPAND_SZ coming back
        // as REG_SZ fails.
        EXPECT_TRUE(WaitUntil(
            [&] { return ReadValue(door.root, door.path, view(door), door.value) == door.written; },
            5000))
            << door.tag << ": back byte for byte, with its type";
    }
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, doors.back().path, native, "Startup"), startup);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, doors.back().path, native, "Asynchronous"),
              asynchronous)
        << "the package's key comes back whole";
    // The Close click's result is not checked; the window is only closed before the final checks.
    ClickButton(dialog, "Close");
    // Writing the values back must not raise a new-entry warning.
    EXPECT_FALSE(FindTopWindow("New entry detected !", running.process.id))
        << "what was restored is not asked about";
    EXPECT_EQ(Stop(running), 0u);
}
