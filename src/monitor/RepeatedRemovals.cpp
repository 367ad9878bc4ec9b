/*
 * Keeps one sixty-second window per entry line, opened by its first removal; later removals inside
 * that window only raise its count and stamp `lastRepeat_`. Ended turns each closed window that
 * saw repeats into a summary line and drops the window either way.
 */
#include "monitor/RepeatedRemovals.h"

namespace pellaro {

std::string AutoRemoveLogText(const TSuEntry& entry) {
    return "Auto remove : " + entry.Name + " [" + entry.Command + "]";
}

bool RepeatedRemovals::First(const TSuEntry& entry) {
    const uint64_t now = clock_();
    const std::string line = EntryToLine(entry);
    const auto found = windows_.find(line);
    // A removal exactly kWindowMs after the start opens a new window. With start 1000, a removal
    // at 60999 counts as a repeat, but one at 61000 resets the window with 0 repeats.
    if (found != windows_.end() && now - found->second.start < kWindowMs) {
        ++found->second.repeats;
        lastRepeat_ = now;
        return false;
    }
    windows_[line] = Window{now, 0, entry};
    return true;
}

std::vector<std::string> RepeatedRemovals::Ended(bool all) {
    const uint64_t now = clock_();
    std::vector<std::string> lines;
    for (auto window = windows_.begin(); window != windows_.end();) {
        if (!all && now - window->second.start < kWindowMs) {
            ++window;
            continue;
        }
        // A window with no repeats was already logged in full by its first removal, so it is
        // dropped silently.
        if (window->second.repeats > 0) {
            lines.push_back(AutoRemoveLogText(window->second.entry) + " (again " +
                            std::to_string(window->second.repeats) + " times)");
        }
        window = windows_.erase(window);
    }
    return lines;
}

bool RepeatedRemovals::RepeatedWithin(uint64_t ms) const {
    return lastRepeat_ && clock_() - *lastRepeat_ < ms;
}

}  // namespace pellaro
