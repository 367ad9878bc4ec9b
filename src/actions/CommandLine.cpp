#include "actions/CommandLine.h"

#include <algorithm>

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// No path is this long (CreateProcess takes none longer), nor holds these.
constexpr size_t kMaxPath = 260;
constexpr char kNotInPaths[] = "\"<>|*?";

// The path as it names a file: itself, else with ".exe" added; empty when
// neither exists.
std::string ExistingFile(const std::string& path,
                         const std::function<bool(const std::string&)>& exists) {
    if (path.empty()) return {};
    if (exists(path)) return path;
    if (!EndsText(path, ".exe") && exists(path + ".exe")) return path + ".exe";
    return {};
}

std::string Rest(std::string_view command, size_t from) {
    return from >= command.size() ? std::string()
                                  : std::string(TrimBlanksView(command.substr(from)));
}

}  // namespace

SplitCommandLine SplitCommand(std::string_view command,
                              const std::function<bool(const std::string&)>& exists) {
    command = TrimBlanksView(command);
    if (command.starts_with('"')) {
        const size_t close = command.find('"', 1);
        const size_t end = close == std::string_view::npos ? command.size() : close;
        return {std::string(command.substr(1, end - 1)), Rest(command, end + 1)};
    }
    size_t firstEnd = 0;
    while (firstEnd < command.size() && !IsBlank(command[firstEnd])) ++firstEnd;
    SplitCommandLine split{std::string(command.substr(0, firstEnd)), Rest(command, firstEnd)};
    // "C:\Program Files\Acme Tool\tool.exe -q": "C:\Program.exe", then
    // "C:\Program Files\Acme.exe", then "...\Acme Tool\tool.exe".
    bool found = false;
    const size_t limit = std::min(command.size(), kMaxPath);
    const size_t bad = command.substr(0, limit).find_first_of(kNotInPaths);
    const size_t last = std::min(limit, bad);
    for (size_t end = firstEnd; end <= last; ++end) {
        if (end < command.size() && !IsBlank(command[end])) continue;
        if (end > firstEnd && IsBlank(command[end - 1])) continue;  // a run of blanks
        const std::string file = ExistingFile(std::string(command.substr(0, end)), exists);
        if (file.empty()) continue;
        if (found) {
            split.shadowed = true;
            break;
        }
        found = true;
        split = {file, Rest(command, end)};
    }
    return split;
}

}  // namespace pellaro
