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
};

// The first token, quoted or not, when it names a file; failing that, the
// longest prefix ending at a blank that names a file (an unquoted path
// with spaces); failing both, the first token. `exists` tells whether a
// path names a file; a missing ".exe" is tried too, as Windows does. The
// rest, trimmed, is the parameters.
SplitCommandLine SplitCommand(std::string_view command,
                              const std::function<bool(const std::string&)>& exists);

}  // namespace pellaro
