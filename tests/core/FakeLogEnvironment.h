// A log environment for unit tests: a clock that ticks one second per
// reading, and files kept in memory.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/U_Log.h"

namespace pellaro::test {

class FakeLogEnvironment : public LogEnvironment {
public:
    // Each call returns the start time plus one second more than the previous call, so the first
    // line logged is stamped 09:05:00 and the second 09:05:01. ticks is mutable because Now is
    // const.
    LocalTime Now() const override {
        LocalTime t = start;
        t.second += ticks++;
        return t;
    }
    std::string TimeSeparator() const override { return separator; }
    bool WriteTextFile(const std::string& path, const std::string& text) override {
        // writes counts every attempt, including the failed ones.
        ++writes;
        if (failWrites) return false;
        files[path] = text;
        return true;
    }
    EarlierLog ReadEarlierLog(const std::string& path, size_t maxBytes) override {
        EarlierLog earlier;
        // A path in unreadable reports kUnreadable with no text, even when it is also in files. A
        // path in neither keeps the default state.
        if (unreadable.contains(path)) earlier.state = EarlierLog::State::kUnreadable;
        const auto file = files.find(path);
        if (file == files.end() || unreadable.contains(path)) return earlier;
        earlier.state = EarlierLog::State::kRead;
        earlier.text = file->second.substr(0, maxBytes);
        // cut tells the caller that the text was shortened to maxBytes.
        earlier.cut = file->second.size() > maxBytes;
        return earlier;
    }
    bool KeepAside(const std::string& path, const std::string& asidePath) override {
        if (failMoves || !files.contains(path)) return false;
        // The content is copied to the aside path before the original is erased; a refused move
        // returns false with files untouched.
        files[asidePath] = files[path];
        files.erase(path);
        return true;
    }
    void OpenWithShell(const std::string& path) override { opened.push_back(path); }

    LocalTime start{2026, 3, 7, 9, 5, 0};
    std::string separator = ":";
    mutable int ticks = 0;
    bool failWrites = false;
    bool failMoves = false;
    std::set<std::string> unreadable;  // there, but not to be read
    int writes = 0;
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
};

// The messages of a log, oldest first, without level and time.
inline std::vector<std::string> Messages(const TKLog& log) {
    std::vector<std::string> messages;
    for (auto line = log.Lines().rbegin(); line != log.Lines().rend(); ++line) {
        // Lines are held newest first, so they are walked in reverse. The message is whatever
        // follows the second tab of "level\tstamp\tmessage".
        messages.push_back(line->substr(line->find('\t', line->find('\t') + 1) + 1));
    }
    return messages;
}

}  // namespace pellaro::test
