/*
 * Pure rules over one service's registry values: which start types count as starting by itself,
 * the command an entry shows, a check on key names, and the round trip of a start type to the
 * journal's text and back.
 */
#include "monitor/ServiceRules.h"

namespace pellaro {

bool StartsByItself(uint32_t start) { return start <= kAutoStart; }

std::string ServiceCommand(const ServiceFacts& facts) {
    std::string command = facts.imagePath;
    const bool driver = facts.type == 1 || facts.type == 2;
    // A driver (type 1 or 2) with no image path gets the default file: a driver named "foo" shows
    // "System32\drivers\foo.sys".
    if (command.empty() && driver) command = "System32\\drivers\\" + facts.name + ".sys";
    if (!facts.serviceDll.empty()) command += " | ServiceDll: " + facts.serviceDll;
    return command;
}

bool IsServiceName(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    for (const char c : name) {
        if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::string StartTypeText(uint32_t start, bool delayed) {
    std::string text = std::to_string(start);
    if (delayed && start == kAutoStart) text += " delayed";
    return text;
}

// Only the exact texts StartTypeText gives parse: "0", "1", "2" and "2 delayed"; "3", "2 Delayed"
// or an empty text give none.
std::optional<StartType> ParseStartType(std::string_view text) {
    for (uint32_t start = kBootStart; start <= kAutoStart; ++start) {
        if (text == StartTypeText(start, false)) return StartType{start, false};
    }
    if (text == StartTypeText(kAutoStart, true)) return StartType{kAutoStart, true};
    return std::nullopt;
}

}  // namespace pellaro
