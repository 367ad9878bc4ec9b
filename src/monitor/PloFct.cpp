#include "monitor/PloFct.h"

#include "app/AppInfo.h"
#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kEscaped = "\t\r\n\x1B";  // and their letters, in order:
constexpr std::string_view kLetters = "trne";

}  // namespace

// ESC is the escape because no name or command a person types holds it:
// lines without these four characters, which is every line stored so far,
// stay byte for byte.
std::string EscapeEntryField(std::string_view field) {
    if (field.find_first_of(kEscaped) == std::string_view::npos) return std::string(field);
    std::string out;
    out.reserve(field.size() + 8);
    for (const char c : field) {
        const size_t special = kEscaped.find(c);
        if (special == std::string_view::npos) {
            out += c;
        } else {
            out += kEscape;
            out += kLetters[special];
        }
    }
    return out;
}

std::string UnescapeEntryField(std::string_view field) {
    if (field.find(kEscape) == std::string_view::npos) return std::string(field);
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const size_t letter =
            field[i] == kEscape && i + 1 < field.size() ? kLetters.find(field[i + 1]) : kLetters.npos;
        if (letter == std::string_view::npos) {
            out += field[i];
        } else {
            out += kEscaped[letter];
            ++i;
        }
    }
    return out;
}

std::string EntryToLine(const TSuEntry& entry) {
    return EscapeEntryField(entry.Location) + '\t' + EscapeEntryField(entry.Name) + '\t' +
           EscapeEntryField(entry.Command);
}

TSuEntry LineToEntry(std::string_view line) {
    return {UnescapeEntryField(GetField(line, 0, "\t")), UnescapeEntryField(GetField(line, 1, "\t")),
            UnescapeEntryField(GetField(line, 2, "\t"))};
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
    static const std::vector<StartupLocation> kLocations = {
        {"HKCU:Run", kRegistry, kCurrentUser, kRun, 0, false, "Loading HKCU:Run"},
        {"HKCU:RunOnce", kRegistry, kCurrentUser, kRunOnce, 0, false, "Loading HKCU:RunOnce"},
        {"HKLM:Run", kRegistry, kLocalMachine, kRun, 0, false, "Loading HKLM:Run"},
        {"HKLM:RunOnce", kRegistry, kLocalMachine, kRunOnce, 0, false, "Loading HKLM:RunOnce"},
        {"HKLM64:Run", kRegistry, kLocalMachine, kRun32, 0, true, "Loading HKLM64:Run"},
        {"HKLM64:RunOnce", kRegistry, kLocalMachine, kRunOnce32, 0, true, "Loading HKLM64:RunOnce"},
        {kTagStartupCommon, kFolder, kCurrentUser, "", 0x18, false, "Loading Startup (Common)"},
        {kTagStartupUser, kFolder, kCurrentUser, "", 0x07, false, "Loading Startup (User)"},
    };
    return kLocations;
}

const StartupLocation* FindLocation(std::string_view tag) {
    for (const StartupLocation& location : StartupLocations()) {
        if (tag == location.tag) return &location;
    }
    return nullptr;
}

}  // namespace pellaro
