/*
 * Finds the file a startup command actually runs. Variables are expanded and the arguments split
 * off. A bare or relative name is looked up along the lookup's search folders, trying the name as
 * given before adding an extension. When the program is a host, rundll32, regsvr32, wscript or
 * cscript, mshta, PowerShell or cmd, the file it is given is returned in its place. cmd /c
 * recurses into Program, capped by kMaxHostDepth. Resolver only reads through the lookup's expand,
 * exists and searchFolders.
 */
#include "monitor/ProgramOfCommand.h"

#include <optional>

#include "actions/CommandLine.h"
#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

// Whatever follows this marker is taken as the program's DLL, and the rest of the command is
// ignored.
constexpr char kServiceDll[] = " | ServiceDll: ";
constexpr char kNextProgram[] = " | ";
// Depth grows by one per cmd /c or /k level. At depth 4 the resolved host itself is returned.
constexpr int kMaxHostDepth = 4;  // cmd /c cmd /c ... ends

// The next argument, its quotes taken off (`""` is an empty one); none at
// the end. `rest` moves past it.
std::optional<std::string> NextToken(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    std::string token;
    bool quoted = false;
    // Quotes toggle blank handling and are dropped wherever they stand: `"C:\a b"\x.exe next`
    // gives `C:\a b\x.exe` and leaves ` next`.
    while (!rest.empty()) {
        const char c = rest.front();
        if (!quoted && (c == ' ' || c == '\t')) break;
        rest.remove_prefix(1);
        if (c == '"') {
            quoted = !quoted;
        } else {
            token += c;
        }
    }
    return token;
}

bool IsOption(std::string_view token) {
    return !token.empty() && (token.front() == '/' || token.front() == '-');
}

// Where a " | " that joins programs (outside quotes) starts; npos if none.
size_t ProgramsJoinAt(std::string_view command) {
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '"') quoted = !quoted;
        // Quotes are tracked, so in `"a | b" | c` the join found is the second one.
        if (!quoted && command.substr(i).starts_with(kNextProgram)) return i;
    }
    return std::string_view::npos;
}

// The file name, its letters in lower case.
std::string HostName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) {
        // Only ASCII letters are lowered, which is enough for comparing against the host names
        // below.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

bool StartsQuoted(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text that is empty or all blanks is not quoted.
    return first != std::string_view::npos && text[first] == '"';
}

class Resolver {
public:
    explicit Resolver(const ProgramLookup& lookup) : lookup_(lookup) {}

    // A full path as it is (with ".exe" where Windows adds it); a bare name
    // or a relative path ("System32\drivers\x.sys") along the search
    // folders.
    std::string File(const std::string& given, const char* extension = ".exe") const {
        // A driver's image path as the kernel writes it.
        std::string name = given;
        // The 12-character prefix is cut at 11, keeping its backslash:
        // "\SystemRoot\System32\x.sys" becomes "%SystemRoot%\System32\x.sys" before expansion.
        if (StartsText(name, "\\SystemRoot\\"))
            name = lookup_.expand("%SystemRoot%" + name.substr(11));
        if (StartsText(name, "\\??\\")) name = name.substr(4);
        if (name.empty()) return name;
        // A drive, a rooted path or a UNC path is taken as full. The extension is added only when
        // the bare path does not exist and the extended one does.
        if (name.find(':') != std::string::npos || name.starts_with('\\') ||
            name.starts_with('/')) {
            if (!lookup_.exists(name) && lookup_.exists(name + extension)) return name + extension;
            return name;
        }
        // The first folder that has either form wins. A name found nowhere is returned unchanged.
        for (const std::string& folder : lookup_.searchFolders) {
            const std::string candidate = folder + "\\" + name;
            if (lookup_.exists(candidate)) return candidate;
            if (lookup_.exists(candidate + extension)) return candidate + extension;
        }
        return name;
    }

    std::string Program(std::string_view command, int depth) const {
        if (const size_t at = command.find(kServiceDll); at != std::string_view::npos) {
            // `std::size` counts the terminating NUL, hence the -1. "... | ServiceDll:
            // %SystemRoot%\x.dll" resolves to the expanded DLL path.
            return File(lookup_.expand(TrimBlanks(command.substr(at + std::size(kServiceDll) - 1))),
                        ".dll");
        }
        if (const size_t at = ProgramsJoinAt(command); at != std::string_view::npos) {
            // Only the first program of a joined command is resolved.
            command = command.substr(0, at);
        }
        const std::string expanded = lookup_.expand(TrimBlanks(command));
        if (expanded.empty()) return {};
        const SplitCommandLine split = SplitCommand(expanded, lookup_.exists);
        const std::string program = File(split.file);
        std::string_view arguments = split.parameters;
        const std::string host = HostName(program);
        // The check comes after the host is resolved, so a too-deep chain still yields a file
        // path.
        if (depth >= kMaxHostDepth) return program;
        if (host == "rundll32.exe") {
            std::string target = NextToken(arguments).value_or("");
            // "shell32.dll,Control_RunDLL" gives "shell32.dll", looked up with ".dll". With no
            // target, rundll32 itself is returned.
            target = target.substr(0, target.find(','));
            return target.empty() ? program : File(target, ".dll");
        }
        if (host == "regsvr32.exe") return GivenFile(arguments, program, ".dll");
        if (host == "wscript.exe" || host == "cscript.exe") {
            return GivenFile(arguments, program, "");
        }
        if (host == "mshta.exe") {
            const std::string target = NextToken(arguments).value_or("");
            // A URL or a script-protocol target names no file, so mshta itself is returned.
            const bool file = !target.empty() && target.find("://") == std::string::npos &&
                              !StartsText(target, "javascript:") &&
                              !StartsText(target, "vbscript:") && !StartsText(target, "about:");
            return file ? File(target, "") : program;
        }
        if (host == "powershell.exe" || host == "pwsh.exe")
            return PowerShellFile(arguments, program);
        if (host == "cmd.exe") return CmdProgram(arguments, program, depth);
        return program;
    }

private:
    // The first argument that is not an option.
    std::string GivenFile(std::string_view arguments, const std::string& host,
                          const char* extension) const {
        while (const std::optional<std::string> token = NextToken(arguments)) {
            if (!IsOption(*token)) return File(*token, extension);
        }
        return host;
    }

    std::string PowerShellFile(std::string_view arguments, const std::string& host) const {
        while (const std::optional<std::string> token = NextToken(arguments)) {
            // -File or -f in any case. The token after it is the script. Commands without it, such
            // as -Command, return the host.
            if (SameTextAscii(*token, "-File") || SameTextAscii(*token, "-f")) {
                const std::string script = NextToken(arguments).value_or("");
                return script.empty() ? host : File(script, "");
            }
        }
        return host;
    }

    // What "cmd /c" or "/k" runs; "start" with its options and its title
    // (a quoted first argument before another) skipped.
    std::string CmdProgram(std::string_view arguments, const std::string& host, int depth) const {
        std::optional<std::string> token;
        // cmd's own switches before /c or /k are skipped. Reaching the end without either means
        // cmd runs nothing else.
        while ((token = NextToken(arguments)) && !SameTextAscii(*token, "/c") &&
               !SameTextAscii(*token, "/k")) {
        }
        if (!token) return host;
        std::string_view probe = arguments;
        const std::optional<std::string> first = NextToken(probe);
        if (first && SameTextAscii(*first, "start")) {
            arguments = probe;
            for (bool titleSeen = false;;) {
                std::string_view look = arguments;
                const bool quoted = StartsQuoted(look);
                const std::optional<std::string> option = NextToken(look);
                std::string_view after = look;
                // A quoted argument counts as start's title only once, and only when another
                // argument follows: in `start "" "C:\a b\x.exe"` the `""` is skipped and the path
                // kept.
                const bool title = !titleSeen && quoted && NextToken(after).has_value();
                // The loop stops at the first argument that is neither an option nor the title,
                // leaving `arguments` there.
                if (!option || (!IsOption(*option) && !title)) break;
                titleSeen = titleSeen || title;
                arguments = look;
            }
        }
        // cmd takes off the quotes around a whole command line.
        const std::string line = TrimBlanks(arguments);
        // Only one pair of outer quotes is taken off: `"C:\a b\x.exe"` loses them, while
        // `"C:\x.exe" "arg"` keeps them because an inner quote comes first.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"' &&
            line.find('"', 1) == line.size() - 1) {
            return Program(line.substr(1, line.size() - 2), depth + 1);
        }
        return Program(line, depth + 1);
    }

    const ProgramLookup& lookup_;
};

}  // namespace

std::string ProgramOfCommand(std::string_view command, const ProgramLookup& lookup) {
    // A fresh Resolver per call starts at depth 0 and holds only a reference to `lookup`.
    return Resolver(lookup).Program(command, 0);
}

}  // namespace pellaro
