/*
 * Defines the tab-separated line form of an entry, the table of every watched startup location,
 * and helpers that judge entries against that table. A line is the location, name and command,
 * each passed through EscapeSeparators and joined by tabs; LineToEntry splits and unescapes the
 * fields. StartupLocations builds its table once, on first call, and returns it by reference, so
 * pointers from FindLocation stay valid for the program's life. The own-entry tests, the
 * Windows-default tests and the value-name tests compare case-insensitively in ASCII.
 */
#include "monitor/PloFct.h"

#include <cstring>

#include "app/AppInfo.h"
#include "app/U_ZaltUtils.h"

namespace pellaro {

// Each field is escaped on its own before the two tabs are added, so the tabs added here are what
// LineToEntry splits on.
std::string EntryToLine(const TSuEntry& entry) {
    return EscapeSeparators(entry.Location) + '\t' + EscapeSeparators(entry.Name) + '\t' +
           EscapeSeparators(entry.Command);
}

TSuEntry LineToEntry(std::string_view line) {
    // This is the reverse of EntryToLine: field 0 is the location, 1 the name and 2 the command,
    // each unescaped separately.
    return {UnescapeSeparators(GetField(line, 0, "\t")),
            UnescapeSeparators(GetField(line, 1, "\t")),
            UnescapeSeparators(GetField(line, 2, "\t"))};
}

std::string EntryLaunchPath(const TSuEntry& entry, const std::string& commonStartupFolder,
                            const std::string& userStartupFolder) {
    // A backslash is added only when the folder lacks one. With the name "app.lnk", both
    // "C:\Startup" and "C:\Startup\" give "C:\Startup\app.lnk".
    const auto inFolder = [&](const std::string& folder) {
        return (folder.ends_with('\\') ? folder : folder + "\\") + entry.Name;
    };
    if (entry.Location == kTagStartupCommon) return inFolder(commonStartupFolder);
    if (entry.Location == kTagStartupUser) return inFolder(userStartupFolder);
    // For every location other than the two Startup folders, the command itself is what gets
    // launched.
    return entry.Command;
}

// For example, "C:\Tools\app.exe" gives "C:\Tools\app.exe /minimized". The path is not quoted, and
// both own-entry tests compare against exactly this text.
std::string OwnCommand(const std::string& programPath) { return programPath + " /minimized"; }

// Strict needs both the program's title as the name and this program's exact command.
bool IsOwnEntryStrict(const TSuEntry& entry, const std::string& programPath) {
    return SameTextAscii(entry.Name, kAppTitle) &&
           SameTextAscii(entry.Command, OwnCommand(programPath));
}

bool IsOwnEntryLoose(const TSuEntry& entry, const std::string& programPath) {
    // Loose accepts either one, so an entry renamed but keeping the command, or keeping the name
    // with another command, still counts as the program's own.
    return SameTextAscii(entry.Name, kAppTitle) ||
           SameTextAscii(entry.Command, OwnCommand(programPath));
}

const std::vector<StartupLocation>& StartupLocations() {
    using enum LocationKind;
    using enum RegistryRoot;
    // Every key path ends with a backslash. Each Wow6432Node constant is the same path placed
    // under that node, and the "HKLM64:" rows use those constants.
    static const char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run\\";
    static const char kRunOnce[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";
    static const char kRun32[] = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\run\\";
    static const char kRunOnce32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";
    static const char kPoliciesRun[] =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\";
    static const char kPoliciesRun32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\";
    static const char kWindows[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\";
    static const char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\";
    static const char kWinlogon32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\";
    static const char kWindows32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\";
    static const char kRunOnceEx[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\";
    static const char kRunOnceEx32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\";
    static const char kActiveSetup[] = "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\";
    static const char kActiveSetup32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Active Setup\\Installed Components\\";
    static const char kDebuggers[] =
        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\";
    static const char kDebuggers32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution "
        "Options\\";
    static const char kShellFolders[] =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders\\";
    static const char kShellFolders32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
        "Folders\\";
    static const char kNotify[] =
        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\";
    static const char kNotify32[] =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\";
    static const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\";
    static const char kRdpwd[] =
        "SYSTEM\\CurrentControlSet\\Control\\Terminal Server\\Wds\\rdpwd\\";
    static const char kBootVerification[] =
        "SYSTEM\\CurrentControlSet\\Control\\BootVerificationProgram\\";
    using enum WindowsDefault;
    using enum OnRemoval;
    // The table's order is the order in which LocationTags lists the tags. FindLocation returns
    // the first row with a given tag, so a tag that appeared twice would only ever find its first
    // row. Some Wow6432Node rows also name the tag of their counterpart outside that node in a
    // later field.
    static const std::vector<StartupLocation> kLocations = {
        {"HKCU:Run", kRegistry, kCurrentUser, kRun, KnownFolder::kNone, false, "Loading HKCU:Run"},
        {"HKCU:RunOnce", kRegistry, kCurrentUser, kRunOnce, KnownFolder::kNone, false,
         "Loading HKCU:RunOnce"},
        {"HKLM:Run", kRegistry, kLocalMachine, kRun, KnownFolder::kNone, false, "Loading HKLM:Run"},
        {"HKLM:RunOnce", kRegistry, kLocalMachine, kRunOnce, KnownFolder::kNone, false,
         "Loading HKLM:RunOnce"},
        {"HKLM64:Run", kRegistry, kLocalMachine, kRun32, KnownFolder::kNone, true,
         "Loading HKLM64:Run"},
        {"HKLM64:RunOnce", kRegistry, kLocalMachine, kRunOnce32, KnownFolder::kNone, true,
         "Loading HKLM64:RunOnce"},
        {kTagStartupCommon, kFolder, kCurrentUser, "", KnownFolder::kStartupCommon, false,
         "Loading Startup (Common)"},
        {kTagStartupUser, kFolder, kCurrentUser, "", KnownFolder::kStartupUser, false,
         "Loading Startup (User)"},
        // Group Policy's programs.
        {"HKCU:PoliciesRun", kRegistry, kCurrentUser, kPoliciesRun, KnownFolder::kNone, false,
         "Loading HKCU:PoliciesRun"},
        {"HKLM:PoliciesRun", kRegistry, kLocalMachine, kPoliciesRun, KnownFolder::kNone, false,
         "Loading HKLM:PoliciesRun"},
        {"HKLM64:PoliciesRun", kRegistry, kLocalMachine, kPoliciesRun32, KnownFolder::kNone, true,
         "Loading HKLM64:PoliciesRun", nullptr, WindowsDefault::kNone, "HKLM:PoliciesRun"},
        // The "load" and "run" values of the old WIN.INI section.
        {"HKCU:Load", kRegistryValue, kCurrentUser, kWindows, KnownFolder::kNone, false,
         "Loading HKCU:Load", "Load"},
        {"HKCU:WindowsRun", kRegistryValue, kCurrentUser, kWindows, KnownFolder::kNone, false,
         "Loading HKCU:WindowsRun", "Run"},
        // The shell and the logon program: entries only when not Windows' own.
        // Windows cannot log on without the machine's: removing one writes
        // Windows' own back. The user's have no default of their own (the
        // machine's applies when the user has none): removing one deletes it.
        {"HKLM:Shell", kRegistryValue, kLocalMachine, kWinlogon, KnownFolder::kNone, false,
         "Loading HKLM:Shell", "Shell", kShell, nullptr, kWriteDefault},
        {"HKLM:Userinit", kRegistryValue, kLocalMachine, kWinlogon, KnownFolder::kNone, false,
         "Loading HKLM:Userinit", "Userinit", kUserinit, nullptr, kWriteDefault},
        {"HKLM64:Shell", kRegistryValue, kLocalMachine, kWinlogon32, KnownFolder::kNone, true,
         "Loading HKLM64:Shell", "Shell", kShell, "HKLM:Shell", kWriteDefault},
        {"HKLM64:Userinit", kRegistryValue, kLocalMachine, kWinlogon32, KnownFolder::kNone, true,
         "Loading HKLM64:Userinit", "Userinit", kUserinit, "HKLM:Userinit", kWriteDefault},
        {"HKCU:Shell", kRegistryValue, kCurrentUser, kWinlogon, KnownFolder::kNone, false,
         "Loading HKCU:Shell", "Shell", kShell},
        // Services and drivers: one key per service, one view on every
        // Windows.
        {kTagService, kService, kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\",
         KnownFolder::kNone, false, "Loading Service"},
        // Scheduled tasks that run a program, in every task folder.
        {kTagTask, kTask, kLocalMachine, "", KnownFolder::kNone, false, "Loading Task"},
        {"HKCU:Userinit", kRegistryValue, kCurrentUser, kWinlogon, KnownFolder::kNone, false,
         "Loading HKCU:Userinit", "Userinit"},
        // Run once by Windows' own installer at the next logon: every string
        // of each numbered subkey and its "Depend" subkey.
        {"HKLM:RunOnceEx", kSubkeyValue, kLocalMachine, kRunOnceEx, KnownFolder::kNone, false,
         "Loading HKLM:RunOnceEx"},
        {"HKLM64:RunOnceEx", kSubkeyValue, kLocalMachine, kRunOnceEx32, KnownFolder::kNone, true,
         "Loading HKLM64:RunOnceEx", nullptr, kNone, "HKLM:RunOnceEx"},
        // Run at a user's logon for each component the user has not run.
        {"HKLM:ActiveSetup", kSubkeyValue, kLocalMachine, kActiveSetup, KnownFolder::kNone, false,
         "Loading HKLM:ActiveSetup", "StubPath", kNone, nullptr, kDeleteValue, nullptr, true},
        {"HKLM64:ActiveSetup", kSubkeyValue, kLocalMachine, kActiveSetup32, KnownFolder::kNone,
         true, "Loading HKLM64:ActiveSetup", "StubPath", kNone, "HKLM:ActiveSetup", kDeleteValue,
         nullptr, true},
        // Loaded into every program that loads user32.dll.
        {"HKLM:AppInit", kRegistryValue, kLocalMachine, kWindows, KnownFolder::kNone, false,
         "Loading HKLM:AppInit", "AppInit_DLLs", kEmpty, nullptr, kWriteDefault,
         "LoadAppInit_DLLs"},
        {"HKLM64:AppInit", kRegistryValue, kLocalMachine, kWindows32, KnownFolder::kNone, true,
         "Loading HKLM64:AppInit", "AppInit_DLLs", kEmpty, "HKLM:AppInit", kWriteDefault,
         "LoadAppInit_DLLs"},
        // A debugger starts instead of the program it is set for.
        {"HKLM:Debugger", kSubkeyValue, kLocalMachine, kDebuggers, KnownFolder::kNone, false,
         "Loading HKLM:Debugger", "Debugger"},
        {"HKLM64:Debugger", kSubkeyValue, kLocalMachine, kDebuggers32, KnownFolder::kNone, true,
         "Loading HKLM64:Debugger", "Debugger", kNone, "HKLM:Debugger"},
        {"HKCU:LogonScript", kRegistryValue, kCurrentUser, "Environment\\", KnownFolder::kNone,
         false, "Loading HKCU:LogonScript", "UserInitMprLogonScript"},
        {"HKLM:BootExecute", kRegistryValue, kLocalMachine, kSessionManager, KnownFolder::kNone,
         false, "Loading HKLM:BootExecute", "BootExecute", kBootExecute, nullptr, kWriteDefault},
        {"HKLM:RdpStartup", kRegistryValue, kLocalMachine, kRdpwd, KnownFolder::kNone, false,
         "Loading HKLM:RdpStartup", "StartupPrograms", kRdpStartup, nullptr, kWriteDefault},
        {"HKLM:BootVerification", kRegistryValue, kLocalMachine, kBootVerification,
         KnownFolder::kNone, false, "Loading HKLM:BootVerification", "ImagePath"},
        // A Startup folder moved elsewhere: Windows starts what that folder
        // holds, which the folder rows then read.
        {"HKCU:StartupFolder", kRegistryValue, kCurrentUser, kShellFolders, KnownFolder::kNone,
         false, "Loading HKCU:StartupFolder", "Startup", kUserStartup, nullptr, kWriteDefault},
        {"HKLM:StartupFolder", kRegistryValue, kLocalMachine, kShellFolders, KnownFolder::kNone,
         false, "Loading HKLM:StartupFolder", "Common Startup", kCommonStartup, nullptr,
         kWriteDefault},
        {"HKLM64:StartupFolder", kRegistryValue, kLocalMachine, kShellFolders32, KnownFolder::kNone,
         true, "Loading HKLM64:StartupFolder", "Common Startup", kCommonStartup,
         "HKLM:StartupFolder", kWriteDefault},
        // Winlogon's notification packages: a DLL loaded into Winlogon.
        {"HKCU:Notify", kSubkeyValue, kCurrentUser, kNotify, KnownFolder::kNone, false,
         "Loading HKCU:Notify", "DllName", kNone, nullptr, kDeleteSubkey},
        {"HKLM:Notify", kSubkeyValue, kLocalMachine, kNotify, KnownFolder::kNone, false,
         "Loading HKLM:Notify", "DllName", kNone, nullptr, kDeleteSubkey},
        {"HKLM64:Notify", kSubkeyValue, kLocalMachine, kNotify32, KnownFolder::kNone, true,
         "Loading HKLM64:Notify", "DllName", kNone, "HKLM:Notify", kDeleteSubkey},
    };
    // The static is initialised once, even under concurrent first calls, and the reference
    // returned stays valid until the program exits.
    return kLocations;
}

// This is a linear search with an exact, case-sensitive comparison of tags; an unknown tag gives
// null.
const StartupLocation* FindLocation(std::string_view tag) {
    for (const StartupLocation& location : StartupLocations()) {
        if (tag == location.tag) return &location;
    }
    return nullptr;
}

std::string WindowsDefaultData(WindowsDefault value, const std::string& systemFolder) {
    switch (value) {
        case WindowsDefault::kShell: return "explorer.exe";
        case WindowsDefault::kUserinit: return systemFolder + "\\userinit.exe,";
        case WindowsDefault::kBootExecute: return "autocheck autochk *";
        case WindowsDefault::kRdpStartup: return "rdpclip";
        case WindowsDefault::kUserStartup:
            return "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start "
                   "Menu\\Programs\\Startup";
        case WindowsDefault::kCommonStartup:
            return "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
        case WindowsDefault::kEmpty:
        case WindowsDefault::kNone: break;
    }
    return {};
}

bool IsWindowsDefault(std::string_view data, WindowsDefault value,
                      const std::string& systemFolder) {
    // kNone never matches, not even empty data. kEmpty matches data that is empty once
    // TrimBlanksView has trimmed it. The comparison ignores ASCII case, and the data is compared
    // against the unexpanded text WindowsDefaultData returns.
    return value != WindowsDefault::kNone &&
           SameTextAscii(TrimBlanksView(data), WindowsDefaultData(value, systemFolder));
}

bool IsValueRowName(const StartupLocation& location, std::string_view name) {
    if (!location.valueName) return false;
    const std::string_view value = location.valueName;
    if (SameTextAscii(name, value)) return true;
    // A row with a load switch also accepts its value name followed by kNotLoaded. The length
    // check comes first so both substr calls stay inside the name. The prefix is compared ignoring
    // case, but the suffix must match exactly.
    return location.loadSwitch && name.size() == value.size() + std::strlen(kNotLoaded) &&
           SameTextAscii(name.substr(0, value.size()), value) &&
           name.substr(value.size()) == kNotLoaded;
}

std::vector<TSuEntry> RowsOf(const std::vector<std::string>& lines) {
    std::vector<TSuEntry> rows;
    for (const std::string& line : lines) {
        TSuEntry entry = LineToEntry(line);
        // A line whose command field is empty gives no row; every other line becomes a row in the
        // order given.
        if (!entry.Command.empty()) rows.push_back(std::move(entry));
    }
    return rows;
}

const char* KindName(LocationKind kind) {
    switch (kind) {
        case LocationKind::kRegistry: return "key values";
        case LocationKind::kRegistryValue: return "one value";
        case LocationKind::kFolder: return "folder file";
        case LocationKind::kService: return "service";
        case LocationKind::kTask: return "task";
        case LocationKind::kSubkeyValue: return "subkey value";
    }
    // This empty string is returned only for a value outside the listed kinds.
    return "";
}

}  // namespace pellaro
