// The file Windows really runs for an entry: the program of its command,
// and for the common hosts (rundll32, regsvr32, cmd /c, wscript and
// cscript, powershell -File, mshta, a service's ServiceDll) the file the
// host is given, since that file is what runs. Pure: the system is asked
// through the look-up's functions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellaro {

struct ProgramLookup {
    // The text with its environment variables expanded.
    std::function<std::string(const std::string&)> expand;
    // Whether a path names a file.
    std::function<bool(const std::string&)> exists;
    // Where a bare name is searched, in order (as Windows searches it: the
    // system folder, the Windows folder, then PATH).
    std::vector<std::string> searchFolders;
};

// The program file of an entry's command, variables expanded; a bare name
// found along the search folders (as given when it is found nowhere); empty
// for an empty command.
std::string ProgramOfCommand(std::string_view command, const ProgramLookup& lookup);

}  // namespace pellaro
