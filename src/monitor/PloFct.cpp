#include "monitor/PloFct.h"

#include "app/AppInfo.h"
#include "app/U_ZaltUtils.h"

namespace pellaro {

std::string EntryToLine(const TSuEntry& entry) {
    return EscapeSeparators(entry.Location) + '\t' + EscapeSeparators(entry.Name) + '\t' +
           EscapeSeparators(entry.Command);
}

TSuEntry LineToEntry(std::string_view line) {
    return {UnescapeSeparators(GetField(line, 0, "\t")),
            UnescapeSeparators(GetField(line, 1, "\t")),
            UnescapeSeparators(GetField(line, 2, "\t"))};
}

std::string EntryLaunchPath(const TSuEntry& entry, const std::string& commonStartupFolder,
                            const std::string& userStartupFolder) {
    const auto inFolder = [&](const std::string& folder) {
        return (folder.ends_with('\\') ? folder : folder + "\\") + entry.Name;
    };
    if (entry.Location == kTagStartupCommon) return inFolder(commonStartupFolder);
    if (entry.Location == kTagStartupUser) return inFolder(userStartupFolder);
    return entry.Command;
}

std::string OwnCommand(const std::string& programPath) { return programPath + " /minimized"; }

bool IsOwnEntryStrict(const TSuEntry& entry, const std::string& programPath) {
    return SameTextAscii(entry.Name, kAppTitle) &&
           SameTextAscii(entry.Command, OwnCommand(programPath));
}

bool IsOwnEntryLoose(const TSuEntry& entry, const std::string& programPath) {
    return SameTextAscii(entry.Name, kAppTitle) ||
           SameTextAscii(entry.Command, OwnCommand(programPath));
}

const std::vector<StartupLocation>& StartupLocations() {
    using enum LocationKind;
    using enum RegistryRoot;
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
        {"HKLM:Shell", kRegistryValue, kLocalMachine, kWinlogon, KnownFolder::kNone, false,
         "Loading HKLM:Shell", "Shell", WindowsDefault::kShell},
        {"HKLM:Userinit", kRegistryValue, kLocalMachine, kWinlogon, KnownFolder::kNone, false,
         "Loading HKLM:Userinit", "Userinit", WindowsDefault::kUserinit},
        {"HKLM64:Shell", kRegistryValue, kLocalMachine, kWinlogon32, KnownFolder::kNone, true,
         "Loading HKLM64:Shell", "Shell", WindowsDefault::kShell, "HKLM:Shell"},
        {"HKLM64:Userinit", kRegistryValue, kLocalMachine, kWinlogon32, KnownFolder::kNone, true,
         "Loading HKLM64:Userinit", "Userinit", WindowsDefault::kUserinit, "HKLM:Userinit"},
        {"HKCU:Shell", kRegistryValue, kCurrentUser, kWinlogon, KnownFolder::kNone, false,
         "Loading HKCU:Shell", "Shell", WindowsDefault::kShell},
        // Services and drivers: one key per service, one view on every
        // Windows.
        {kTagService, kService, kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\",
         KnownFolder::kNone, false, "Loading Service"},
        // Scheduled tasks that run a program, in every task folder.
        {kTagTask, kTask, kLocalMachine, "", KnownFolder::kNone, false, "Loading Task"},
    };
    return kLocations;
}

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
        case WindowsDefault::kNone: break;
    }
    return {};
}

bool IsWindowsDefault(std::string_view data, WindowsDefault value,
                      const std::string& systemFolder) {
    return value != WindowsDefault::kNone &&
           SameTextAscii(TrimBlanksView(data), WindowsDefaultData(value, systemFolder));
}

std::vector<TSuEntry> RowsOf(const std::vector<std::string>& lines) {
    std::vector<TSuEntry> rows;
    for (const std::string& line : lines) {
        TSuEntry entry = LineToEntry(line);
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
    }
    return "";
}

}  // namespace pellaro
