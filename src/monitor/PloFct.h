// The startup entry, its one-line form, and the table of watched locations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/KnownFolder.h"

namespace pellaro {

struct TSuEntry {
    std::string Location;  // one of the location tags
    std::string Name;      // value name, or file name (relative to its Startup folder)
    std::string Command;   // value data, shortcut target, or the file's full path

    bool operator==(const TSuEntry&) const = default;
};

// Location, TAB, Name, TAB, Command. A TAB, CR, LF, ESC or NUL inside a
// field is written as ESC followed by 't', 'r', 'n', 'e' or '0', so no name
// or command can add a field or a line, nor end one early; every other
// line is the fields as they are.
std::string EntryToLine(const TSuEntry& entry);
// Fields 0, 1 and 2 at the TABs, escapes undone; missing fields are empty, a
// fourth is dropped. ESC before any other character stays as it is.
TSuEntry LineToEntry(std::string_view line);
// The rows of an entry list: every line with a command, in order.
std::vector<TSuEntry> RowsOf(const std::vector<std::string>& lines);
// What to hand to the shell: the command, or for a Startup-folder entry the
// file in that folder (given with or without a trailing backslash).
std::string EntryLaunchPath(const TSuEntry& entry, const std::string& commonStartupFolder,
                            const std::string& userStartupFolder);

// The program's own Run value: Name "Pellaro", Command the program path
// followed by " /minimized". The strict test (the scan) wants both; the
// loose test (black-listing) either.
std::string OwnCommand(const std::string& programPath);
bool IsOwnEntryStrict(const TSuEntry& entry, const std::string& programPath);
bool IsOwnEntryLoose(const TSuEntry& entry, const std::string& programPath);

// Every value of a key; one named value of a key; the files of a folder;
// the services and drivers that start by themselves; the scheduled tasks; a
// value in each subkey of a key. Each kind has its adapter (EntryKind).
enum class LocationKind { kRegistry, kRegistryValue, kFolder, kService, kTask, kSubkeyValue };
// The kind's name in the removal journal: "key values", "one value",
// "folder file", "service", "task", "subkey value".
const char* KindName(LocationKind kind);
enum class RegistryRoot { kCurrentUser, kLocalMachine };
// A value Windows has a default for: listed only when it differs from it
// (absent counts as the default).
enum class WindowsDefault {
    kNone,
    kShell,          // "explorer.exe"
    kUserinit,       // the system folder's "userinit.exe,"
    kEmpty,          // "" (AppInit_DLLs)
    kBootExecute,    // "autocheck autochk *"
    kRdpStartup,     // "rdpclip"
    kUserStartup,    // the user's Startup folder, with its variables
    kCommonStartup,  // the common Startup folder, with its variables
};
// What removing an entry of a registry row does.
enum class OnRemoval {
    kDeleteValue,
    kWriteDefault,  // the row's Windows default is written back
    kDeleteSubkey,  // the entry's whole subkey, when it has no subkeys
};

struct StartupLocation {
    const char* tag;
    LocationKind kind;
    RegistryRoot root;    // registry rows
    const char* keyPath;  // registry rows: used exactly as written
    KnownFolder folder;   // folder rows
    bool only64Bit;       // read only on 64-bit Windows
    const char* logText;
    const char* valueName = nullptr;  // value rows: the one value read
    WindowsDefault windowsDefault = WindowsDefault::kNone;
    // A 32-bit twin of a key Windows may share between the views: what the
    // native twin already lists is not listed again.
    const char* nativeTwin = nullptr;
    OnRemoval onRemoval = OnRemoval::kDeleteValue;
    // Value rows: a DWORD value without which Windows ignores the value
    // (LoadAppInit_DLLs); while it is not 1 the entry's name says so.
    const char* loadSwitch = nullptr;
    // Subkey rows: the subkey's default value names the entry too (Active
    // Setup's display names).
    bool namedByDefault = false;
};

// Every location, in reading order: the eight of the first versions, whose
// tags stored lists hold, then the policy keys, the legacy values of
// "Windows", the Winlogon values, the services, the tasks and the other
// registry places Windows starts programs from.
const std::vector<StartupLocation>& StartupLocations();
const StartupLocation* FindLocation(std::string_view tag);

// The data Windows has by default for a value ("" for kNone and kEmpty).
std::string WindowsDefaultData(WindowsDefault value, const std::string& systemFolder);
// Whether a value's data is its Windows default, letters in any case and
// blanks around ignored.
bool IsWindowsDefault(std::string_view data, WindowsDefault value, const std::string& systemFolder);

inline constexpr char kTagStartupCommon[] = "Startup (Common)";
inline constexpr char kTagStartupUser[] = "Startup (User)";
inline constexpr char kTagService[] = "Service";
inline constexpr char kTagTask[] = "Task";
// What a value row's name says while its load switch is off.
inline constexpr char kNotLoaded[] = " (not loaded)";
// Whether a name is the one a value row lists: its value's name, with
// kNotLoaded after it for a row with a load switch.
bool IsValueRowName(const StartupLocation& location, std::string_view name);

}  // namespace pellaro
