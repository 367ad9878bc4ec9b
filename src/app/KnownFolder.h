// The well-known folders the program uses, by name. Only the Win32 side
// knows their shell identifiers (GetSpecialFolderPath).
#pragma once

namespace pellaro {

enum class KnownFolder {
    kNone,  // no folder: the registry rows of the location table
    kStartupCommon,
    kStartupUser,
    kAppData,
    kLocalAppData,
    kProgramFilesX86,
    kSystem,
};

}  // namespace pellaro
