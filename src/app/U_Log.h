// The event log: lines in memory, newest first, written whole to one file.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace pellaro {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// What the log needs of the system: the clock, the user's time separator,
// writing a text file in one piece, and the shell that opens it.
class LogEnvironment {
public:
    virtual ~LogEnvironment() = default;
    virtual LocalTime Now() const = 0;
    virtual std::string TimeSeparator() const = 0;
    virtual bool WriteTextFile(const std::string& path, const std::string& text) = 0;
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
    // once and gives it the file at start-up.
    void AttachFile(std::string fileName) { fileName_ = std::move(fileName); }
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
