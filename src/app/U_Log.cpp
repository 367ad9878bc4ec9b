#include "app/U_Log.h"

#include <cstdio>

namespace pellaro {

const char* LogLevelName(int level) {
    switch (level) {
        case kLogVerbose: return "Verbose";
        case kLogInfo: return "Info";
        default: return "Error";
    }
}

std::string EscapeLogText(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte != 0x7F) || c == '\t') {
            out += c;
        } else if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (c == '\x1B') {
            out += "<ESC>";
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += "<x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
            out += '>';
        }
    }
    return out;
}

// The separator is the user's setting, and any text: escaped like the
// message, so that no setting can break a line.
std::string FormatLogLine(int level, const LocalTime& t, std::string_view timeSeparator,
                          std::string_view message) {
    const auto two = [](int value) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", value);
        return std::string(digits);
    };
    const std::string sep = EscapeLogText(timeSeparator);
    std::string line = LogLevelName(level);
    line += "\t[" + two(t.year % 100) + "-" + two(t.month) + "-" + two(t.day) + " " + two(t.hour) +
            sep + two(t.minute) + sep + two(t.second) + "]\t";
    line += EscapeLogText(message);
    return line;
}

TKLog::TKLog(std::string fileName, bool debug, int maxLines, LogEnvironment& environment)
    : fileName_(std::move(fileName)),
      debug_(debug),
      maxLines_(maxLines),
      environment_(environment) {}

TKLog::~TKLog() { Save(); }

void TKLog::Add(std::string_view text, int level) {
    if (level <= kLogVerbose && !debug_) return;
    if (level > kLogError) level = kLogError;
    lines_.push_front(FormatLogLine(level, environment_.Now(), environment_.TimeSeparator(), text));
    // One line per call is enough: the list never grows by more than one.
    if (static_cast<int>(lines_.size()) > maxLines_) lines_.pop_back();
    if (debug_) Save();
}

// A failed save is swallowed on purpose: the log must never disturb the
// program, and the next save tries again with the same lines.
void TKLog::Save() {
    if (fileName_.empty()) return;
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    environment_.WriteTextFile(fileName_, text);
}

void TKLog::Open() {
    Save();
    environment_.OpenWithShell(fileName_);
}

void LogAdd(TKLog* log, std::string_view text, int level) {
    if (log) log->Add(text, level);
}

}  // namespace pellaro
