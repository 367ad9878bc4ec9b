// System facts, well-known folders, the data folder and its clean-up, and
// handing files and addresses to the shell.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/KnownFolder.h"
#include "win32/Registry.h"
#include "win32/Wow64.h"

namespace pellaro {

std::string GetWindowsVersionText();
bool IsOldWindows();
bool IsAdministrator();
// The administrator rule on a token's groups: the Administrators group is
// present and not marked deny-only.
bool GroupsGrantAdministrator(const TOKEN_GROUPS& groups);
const char* RootKeyShortName(HKEY root);
// The folder's path without a trailing backslash; empty text when the shell
// does not know it, or, unless asked for kEvenIfMissing, when the folder
// does not exist.
enum class FolderLookUp { kExisting, kEvenIfMissing };
std::string GetSpecialFolderPath(KnownFolder folder, FolderLookUp lookUp = FolderLookUp::kExisting);
// The "User Shell Folders" key (native view) whose value names a Startup
// folder (kStartupCommon or kStartupUser): its root and path; and that
// folder as its value names it, expanded, without a trailing backslash;
// empty when there is none. GetSpecialFolderPath gives it whenever the
// folder exists.
inline constexpr char kShellFoldersPath[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
HKEY ShellFoldersRoot(KnownFolder startupFolder);
std::string StartupFolderValue(KnownFolder startupFolder);
// The system folder, looked up once: it does not change while the program
// runs, and the scan asks for it every 2000 ms.
const std::string& SystemFolder();

// Switches WOW64 file-system redirection off (true) or on (false) for the
// calling thread; calls are not counted.
bool DisableFsRedirection(bool disable);

std::string ProgramPath();
// A path's folder with a trailing backslash.
std::string FolderOf(const std::string& path);

std::string GetDataFolder(const std::string& programPath, const std::string& title);
// The rule of GetDataFolder for a given application-data folder (empty when
// unknown).
std::string DataFolderUnder(const std::string& appDataFolder, const std::string& programFolder,
                            const std::string& title);
void RemoveMakerFolderIfEmpty();
bool DeleteFolderFiles(const std::string& folder, const std::string& extension);
std::string VirtualStoreFolder(const std::string& localAppData, const std::string& programFolder);
std::string CleanVirtualStore(const std::string& programFolder);
void ListFilesWithExt(const std::string& folder, const std::string& extension,
                      std::vector<std::string>& list);
void ListSubfolders(const std::string& folder, std::vector<std::string>& list);
void FindFilesByName(const std::string& folder, const std::string& fileName,
                     std::vector<std::string>& list);

// The text with its environment variables expanded; as it is when that fails.
std::string ExpandVariables(const std::string& text);

bool ShellRun(const std::string& file, const std::string& parameters = {},
              const std::string& verb = {}, int showCommand = SW_SHOWNORMAL);
bool ShellOpen(HWND owner, const std::string& operation, const std::string& file,
               const std::string& parameters = {}, const std::string& folder = {},
               int showCommand = SW_SHOWNORMAL);

}  // namespace pellaro
