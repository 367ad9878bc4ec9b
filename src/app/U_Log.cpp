/*
 * Turns events into single tab-separated lines and keeps them in a deque, newest first, capped at
 * maxLines. All file and clock access goes through LogEnvironment. A TKLog starts without a file.
 * AttachFile then adopts an earlier file's lines only when every line parses as one of this
 * program's lines, and otherwise moves the file aside. Add pushes to the front, and Save writes
 * the whole deque as one text.
 */
#include "app/U_Log.h"

#include <cstdio>
#include <utility>

namespace pellaro {

const char* LogLevelName(int level) {
    switch (level) {
        case kLogVerbose: return "Verbose";
        case kLogInfo: return "Info";
        // Every level other than the two named ones, including negative ones, is written as
        // "Error".
        default: return "Error";
    }
}

std::string EscapeLogText(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 and above pass through unchanged, so UTF-8 text keeps its characters.
        if ((byte >= 0x20 && byte != 0x7F) || c == '\t') {
            out += c;
        } else if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (c == '\x1B') {
            out += "<ESC>";
        } else {
            // Any other control byte becomes its two hex digits; for example 0x01 becomes "<x01>"
            // and 0x7F becomes "<x7F>".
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
        // Pads to two digits, so 7 becomes "07"; a value above 99 keeps all of its digits.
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

namespace {

bool IsLogLine(std::string_view line) {
    for (const int level : {kLogVerbose, kLogInfo, kLogError}) {
        const std::string start = std::string(LogLevelName(level)) + "\t[";
        if (!line.starts_with(start)) continue;
        // "yy-mm-dd hh" then the user's separator, whatever it was then.
        const std::string_view stamp = line.substr(start.size());
        const char shape[] = "00-00-00 00";
        // sizeof shape counts the NUL, so the stamp must hold the 11 shape characters plus at
        // least one more, the start of the separator.
        if (stamp.size() < sizeof shape) return false;
        for (size_t i = 0; i + 1 < sizeof shape; ++i) {
            const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
            if (shape[i] == '0' ? !digit : stamp[i] != shape[i]) return false;
        }
        // The separator may be any length, so only a closing "]\t" somewhere after the hour is
        // required.
        return stamp.find("]\t") != std::string_view::npos;
    }
    return false;
}

// A foreign file can be of any size; a log of 10,000 lines is a few MB.
constexpr size_t kMostEarlierLogBytes = 64u << 20;

}  // namespace

std::optional<std::vector<std::string>> ParseLogFile(std::string_view text, bool cut) {
    if (cut) {
        // Keeps everything up to and including the last '\n'. Text with no '\n' at all keeps
        // nothing and parses as an empty log.
        const size_t lastEnd = text.rfind('\n');
        text = text.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Save ends each line with CRLF; the CR is dropped here, and the empty piece after the
        // final line end is skipped below.
        if (line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        if (line.empty()) continue;
        // A single unrecognised line rejects the whole file.
        if (!IsLogLine(line)) return std::nullopt;
        lines.emplace_back(line);
    }
    return lines;
}

TKLog::TKLog(std::string fileName, bool debug, int maxLines, LogEnvironment& environment)
    : fileName_(std::move(fileName)),
      debug_(debug),
      maxLines_(maxLines),
      environment_(environment) {}

TKLog::~TKLog() { Save(); }

void TKLog::AttachFile(std::string fileName) {
    fileName_ = std::move(fileName);
    const EarlierLog earlier = environment_.ReadEarlierLog(fileName_, kMostEarlierLogBytes);
    if (earlier.state == EarlierLog::State::kNone) return;
    std::optional<std::vector<std::string>> lines;
    // An unreadable file leaves `lines` empty and is treated like a foreign one.
    if (earlier.state == EarlierLog::State::kRead) lines = ParseLogFile(earlier.text, earlier.cut);
    if (!lines) {
        const std::string aside = fileName_ + ".bak";
        // For example, "log.txt" is moved to "log.txt.bak". The Add below then writes the new file
        // under the original name.
        if (environment_.KeepAside(fileName_, aside)) {
            Add("Log file not recognised, kept as " + aside, kLogError);
        } else {
            // The name is cleared before Add. In debug mode Add saves at once, and with no name it
            // cannot overwrite the file that is left alone.
            const std::string path = std::exchange(fileName_, std::string());
            Add("Log file not recognised and cannot be moved: " + path + " is left alone",
                kLogError);
        }
        return;
    }
    // Lines already added by this run stay in front, and the earlier lines follow until maxLines
    // is reached.
    for (std::string& line : *lines) {
        if (static_cast<int>(lines_.size()) >= maxLines_) break;
        lines_.push_back(std::move(line));
    }
}

void TKLog::Add(std::string_view text, int level) {
    // Verbose lines are kept only in debug mode.
    if (level <= kLogVerbose && !debug_) return;
    if (level > kLogError) level = kLogError;
    lines_.push_front(FormatLogLine(level, environment_.Now(), environment_.TimeSeparator(), text));
    // One line per call is enough: the list never grows by more than one.
    if (static_cast<int>(lines_.size()) > maxLines_) lines_.pop_back();
    // In debug mode every line reaches the file at once.
    if (debug_) Save();
}

// A failed save is swallowed on purpose: the log must never disturb the
// program, and the next save tries again with the same lines.
void TKLog::Save() {
    // With no file attached or after DetachFile, nothing is written.
    if (fileName_.empty()) return;
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    environment_.WriteTextFile(fileName_, text);
}

void TKLog::Open() {
    // Saves first, so the shell opens a file that holds the current lines.
    Save();
    environment_.OpenWithShell(fileName_);
}

void LogAdd(TKLog* log, std::string_view text, int level) {
    // A null log ignores the message.
    if (log) log->Add(text, level);
}

}  // namespace pellaro
