// The scan's policy pass alone, on plain values: how long one pass over a
// snapshot takes against large white and black lists.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "monitor/ScanPolicy.h"

using namespace pellaro;

namespace {

class NoEffects : public ScanEffects {
public:
    void RemoveEntry(const TSuEntry&, bool, RemovalReason) override { ++removed; }
    void ShowWarning(const TSuEntry&) override { ++warned; }
    void ShowWarnings(const std::vector<TSuEntry>& entries) override { warned += entries.size(); }
    int removed = 0;
    int warned = 0;
};

// Builds `count` tab-separated lines of location, name and quoted command, with the index in both
// name and folder so every line differs; for example, prefix "White " and i = 3 give name "White
// 3" and path "C:\Program Files\Vendor 3\app.exe".
std::vector<std::string> Lines(const char* prefix, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        std::string line = "HKCU:Run\t";
        line.append(prefix).append(number);
        line.append("\t\"C:\\Program Files\\Vendor ").append(number).append("\\app.exe\" -s");
        lines.push_back(std::move(line));
    }
    return lines;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    AsciiTextComparer comparer;
    // Each size gets new lists, an empty snapshot and new effect counters, so the two measures
    // share no state.
    for (const int entries : {50, 10000}) {
        EntryLineList white(comparer);
        EntryLineList black(comparer);
        white.Assign(Lines("White ", 10000));
        black.Assign(Lines("Black ", 10000));
        EntryLineList snapshot(comparer);
        NoEffects effects;
        const std::vector<std::string> fresh = Lines("Entry ", entries);
        const auto first = std::chrono::steady_clock::now();
        // The first pass runs on an empty snapshot and is timed on its own; it alone passes true,
        // and the 20 passes after it reuse the same snapshot with false.
        ApplyScan(snapshot, fresh, white, black, "C:\\Pellaro.exe", true, nullptr, effects);
        const auto steady = std::chrono::steady_clock::now();
        constexpr int kRounds = 20;
        for (int i = 0; i < kRounds; ++i) {
            ApplyScan(snapshot, fresh, white, black, "C:\\Pellaro.exe", false, nullptr, effects);
        }
        const auto end = std::chrono::steady_clock::now();
        // The steady figure is the mean of the 20 rounds, not a median.
        std::printf("policy pass, %5d entries, 10000-line lists: first %.3f ms, steady %.3f ms\n",
                    entries, Milliseconds(steady - first), Milliseconds(end - steady) / kRounds);
    }
    return 0;
}
