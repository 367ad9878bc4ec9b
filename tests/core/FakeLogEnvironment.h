// A log environment for unit tests: a clock that ticks one second per
// reading, and files kept in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/U_Log.h"

namespace pellaro::test {

class FakeLogEnvironment : public LogEnvironment {
public:
    LocalTime Now() const override {
        LocalTime t = start;
        t.second += ticks++;
        return t;
    }
    std::string TimeSeparator() const override { return separator; }
    bool WriteTextFile(const std::string& path, const std::string& text) override {
        ++writes;
        if (failWrites) return false;
        files[path] = text;
        return true;
    }
    void OpenWithShell(const std::string& path) override { opened.push_back(path); }

    LocalTime start{2026, 3, 7, 9, 5, 0};
    std::string separator = ":";
    mutable int ticks = 0;
    bool failWrites = false;
    int writes = 0;
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
};

// The messages of a log, oldest first, without level and time.
inline std::vector<std::string> Messages(const TKLog& log) {
    std::vector<std::string> messages;
    for (auto line = log.Lines().rbegin(); line != log.Lines().rend(); ++line) {
        messages.push_back(line->substr(line->find('\t', line->find('\t') + 1) + 1));
    }
    return messages;
}

}  // namespace pellaro::test
