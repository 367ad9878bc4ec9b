// A startup command split as Windows splits it when it starts a program:
// the program, then its parameters.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pellaro {

struct SplitCommandLine {
    std::string file;
    std::string parameters;
    // An unquoted command whose program is a shorter prefix than another
    // program the command also names: "C:\Program Files\Acme Tool\tool.exe"
    // starts "C:\Program Files\Acme.exe" when that file exists, the classic
    // planted program.
    bool shadowed = false;
};

// As CreateProcess documents it: a quoted program is taken as it is; an
// unquoted command is tried at each blank in turn, the shortest prefix
// first, the first that names a file winning; failing all, the first
// token. `exists` tells whether a path names a file; a missing ".exe" is
// tried too, as Windows does. Only prefixes shorter than MAX_PATH and free
// of characters no path holds are tried, so the cost stays linear however
// long the command. The rest, trimmed, is the parameters.
SplitCommandLine SplitCommand(std::string_view command,
                              const std::function<bool(const std::string&)>& exists);

}  // namespace pellaro
