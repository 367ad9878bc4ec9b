#include "actions/CommandLine.h"

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
    const std::string first(command.substr(0, firstEnd));
    if (const std::string file = ExistingFile(first, exists); !file.empty()) {
        return {file, Rest(command, firstEnd)};
    }
    // Longest first: "C:\Program Files\Acme Tool\tool.exe -q" before
    // "C:\Program Files\Acme".
    for (size_t end = command.size(); end > firstEnd; --end) {
        if (end < command.size() && !IsBlank(command[end])) continue;
        const std::string prefix(TrimBlanksView(command.substr(0, end)));
        if (const std::string file = ExistingFile(prefix, exists); !file.empty()) {
            return {file, Rest(command, end)};
        }
    }
    return {first, Rest(command, firstEnd)};
}

}  // namespace pellaro
