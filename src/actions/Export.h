// Run now, web search and export: what the commands hand to the shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monitor/PloFct.h"

namespace pellaro {

inline constexpr char kSearchAddress[] = "https://www.google.com/search?q=";

// The export file: FF FE, then the rows in UTF-16 LE, each Location,
// separator, Name, separator, Command, and where `extras` has a row's
// fields (publisher, description), each after a separator too; CR LF
// between rows, none after the last; no header, no quoting.
std::string ExportBytes(const std::vector<TSuEntry>& rows, std::string_view separator,
                        const std::vector<std::vector<std::string>>& extras = {});

// The name searched for: a final ".lnk" (ASCII letters without case) cut off.
std::string SearchText(std::string_view name);
// The query address; the text goes as UTF-8, percent-encoded.
std::string SearchAddress(std::string_view name);
// "Search " + the text, enabled when the text is not empty.
struct SearchItem {
    std::string caption;
    bool enabled;
};
SearchItem SearchMenuItem(std::string_view name);

std::string RunLogText(const TSuEntry& entry);

}  // namespace pellaro
