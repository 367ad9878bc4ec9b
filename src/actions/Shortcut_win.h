// Shortcut (".lnk") resolution: the command a Startup-folder shortcut
// stands for.
#pragma once

#include <string>

namespace pellaro {

struct ShortcutInfo {
    std::string ShortcutPath;  // input
    std::string Target;
    std::string Arguments;
    std::string WorkingDirectory;
};

// Fills the fields that the shortcut holds; raises only when the shell
// link object cannot be created. An unreadable file leaves them empty.
void ReadShortcut(ShortcutInfo& info);

struct AdvertisedShortcut {
    std::string target;
    std::string workingDirectory;
    std::string arguments;
};
// The shortcut's own fields, with the target replaced by the installed
// file when Windows Installer knows the shortcut and its component is
// installed locally.
AdvertisedShortcut ReadAdvertisedShortcut(const std::string& lnkPath);

// Loads msi.dll for the advertised-shortcut look-ups. Call it before any
// scope with file-system redirection off: loaded inside one, a 32-bit
// process on 64-bit Windows may get no msi.dll, and the look-ups would stay
// off for the whole run. Later calls do nothing.
void LoadInstallerFunctions();

// The shortcut's target path without its arguments, corrected for the
// 32-bit Program Files folder and for advertised shortcuts. Raises when the
// file cannot be loaded as a shortcut.
std::string ShortcutTarget(const std::string& lnkPath);

// The Program Files correction on its own: a target under the 32-bit folder
// that does not exist becomes the same path under the folder without
// " (x86)" when that one does.
std::string CorrectProgramFilesX86(const std::string& target, const std::string& x86Folder);

}  // namespace pellaro
