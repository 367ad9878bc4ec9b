// The event log: lines in memory, newest first, written whole to one file.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellaro {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A log file as an earlier run left it.
struct EarlierLog {
    enum class State { kNone, kRead, kUnreadable };
    State state = State::kNone;
    std::string text;  // decoded from any encoding the program writes
    bool cut = false;  // longer than was read: the last line read may be cut
};

// What the log needs of the system: the clock, the user's time separator,
// reading and writing a text file in one piece, moving one aside, and the
// shell that opens it.
class LogEnvironment {
public:
    virtual ~LogEnvironment() = default;
    virtual LocalTime Now() const = 0;
    virtual std::string TimeSeparator() const = 0;
    virtual bool WriteTextFile(const std::string& path, const std::string& text) = 0;
    virtual EarlierLog ReadEarlierLog(const std::string& path, size_t maxBytes) = 0;
    // Moves the file to `asidePath`, replacing what is there.
    virtual bool KeepAside(const std::string& path, const std::string& asidePath) = 0;
    virtual void OpenWithShell(const std::string& path) = 0;
};

enum LogLevel { kLogVerbose = 0, kLogInfo = 1, kLogError = 2 };

const char* LogLevelName(int level);
// A message as the log shows it: every control character but TAB written
// out ("<CR>", "<LF>", "<ESC>", "<x01>"), so that one event is one line.
std::string EscapeLogText(std::string_view message);
// Level name, TAB, "[yy-mm-dd hh:mm:ss]", TAB, the escaped message.
std::string FormatLogLine(int level, const LocalTime& time, std::string_view timeSeparator,
                          std::string_view message);
// The lines of a log file this program wrote, newest first; none when a
// line is not one of its lines (a damaged or foreign file). With `cut`,
// what follows the last line end is dropped: it may be part of a line.
std::optional<std::vector<std::string>> ParseLogFile(std::string_view text, bool cut);

class TKLog {
public:
    TKLog(std::string fileName, bool debug, int maxLines, LogEnvironment& environment);
    ~TKLog();
    TKLog(const TKLog&) = delete;
    TKLog& operator=(const TKLog&) = delete;

    void Add(std::string_view text, int level);
    void Save();
    void Open();
    // The log exists before its file is known: the main window makes it at
    // once and gives it the file at start-up. What earlier runs wrote there
    // is kept after the lines of this one, up to the most lines; a file that
    // is not a log of this program is moved aside to the name + ".bak" (if
    // it cannot be, this run writes no file rather than replace it).
    void AttachFile(std::string fileName);
    // From now on the log keeps its lines but writes no file (a portable
    // copy's exit removes the log file, which must not come back).
    void DetachFile() { fileName_.clear(); }

    const std::string& FileName() const { return fileName_; }
    const std::deque<std::string>& Lines() const { return lines_; }
    int MaxLines() const { return maxLines_; }
    bool Debug() const { return debug_; }

private:
    std::string fileName_;
    bool debug_;
    int maxLines_;
    LogEnvironment& environment_;
    std::deque<std::string> lines_;
};

// Parts that may run before the log exists call this; it does nothing
// without a log.
void LogAdd(TKLog* log, std::string_view text, int level);

}  // namespace pellaro
