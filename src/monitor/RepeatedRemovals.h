// A program that writes its entry straight back after each removal would
// have the black list remove it many times a second, and log each time. The
// same entry removed again within a minute is logged once, with a count.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "monitor/PloFct.h"

namespace pellaro {

// "Auto remove : name [command]", the log line of a black-list removal.
std::string AutoRemoveLogText(const TSuEntry& entry);

class RepeatedRemovals {
public:
    static constexpr uint64_t kWindowMs = 60000;
    // `clock` gives milliseconds from any fixed start.
    explicit RepeatedRemovals(std::function<uint64_t()> clock) : clock_(std::move(clock)) {}

    // True for the first removal of the entry in its minute, which is
    // logged in full; false for a repeat, which is only counted.
    bool First(const TSuEntry& entry);
    // "Auto remove : name [command] (again N times)" for each minute that
    // has ended with repeats in it; all of them when `all` (at exit).
    std::vector<std::string> Ended(bool all = false);
    // Whether a removal was repeated within the last `ms`: a program is
    // fighting its removal.
    bool RepeatedWithin(uint64_t ms) const;

private:
    struct Window {
        uint64_t start = 0;
        uint64_t repeats = 0;
        TSuEntry entry;
    };
    std::function<uint64_t()> clock_;
    std::map<std::string, Window> windows_;  // by entry line
    std::optional<uint64_t> lastRepeat_;
};

}  // namespace pellaro
