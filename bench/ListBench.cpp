// The list editor's "Remove" and the move between the lists, on plain
// values: how long each takes at 10,000 lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lists/ListFile.h"
#include "monitor/ScanPolicy.h"

using namespace pellaro;

namespace {

// Builds `count` tab-separated lines of location, name and command, each line differing from the
// others by its number in both the name and the path.
std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        lines.push_back("HKCU:Run\tEntry " + number + "\t\"C:\\Program Files\\Vendor " + number +
                        "\\app.exe\" -s");
    }
    return lines;
}

// Wall time of one call of `work` on the steady clock, in milliseconds.
template <typename Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main() {
    constexpr int kLines = 10000;
    AsciiTextComparer comparer;
    const std::vector<std::string> lines = Lines(kLines);
    const std::vector<TSuEntry> rows = RowsOf(lines);

    EntryLineList list(comparer);
    list.Assign(lines);
    const double removeAll = Milliseconds([&] { RemoveRows(list, rows); });

    // Assigned again so that the every-second removal starts from the full 10,000 lines.
    list.Assign(lines);
    std::vector<TSuEntry> everySecond;
    // Rows 0, 2, 4 and so on: 5,000 of the 10,000.
    for (size_t i = 0; i < rows.size(); i += 2) everySecond.push_back(rows[i]);
    const double removeHalf = Milliseconds([&] { RemoveRows(list, everySecond); });

    EntryLineList white(comparer);
    EntryLineList black(comparer);
    white.Assign(lines);
    // Moves from `white` to `black`, as the report below reads it: `white` is counted as what is
    // left and `black` as what was moved.
    const double move = Milliseconds([&] { MoveLinesTo(lines, black, white); });

    std::printf("list editor, %d lines: remove all %.1f ms, remove every second %.1f ms\n", kLines,
                removeAll, removeHalf);
    std::printf("move %d lines from one list to the other: %.1f ms (%zu left, %zu moved)\n", kLines,
                move, white.Count(), black.Count());
    return 0;
}
