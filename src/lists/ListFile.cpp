/*
 * Converts between list-file text and its lines, and applies moves and removals to EntryLineList
 * objects. Matching uses the lists' own lookup.
 */
#include "lists/ListFile.h"

namespace pellaro {

std::vector<std::string> ParseListText(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // A CR directly followed by LF is one ending: "a\r\nb\rc\n\nd" gives a, b, c, "", d, and a
        // final ending adds no empty line.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::string ListText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    return text;
}

void RemoveRows(EntryLineList& list, const std::vector<TSuEntry>& rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const TSuEntry& row : rows) lines.push_back(EntryToLine(row));
    list.EraseAt(list.FindEach(lines));
}

bool MoveLineTo(const std::string& line, EntryLineList& target, EntryLineList& other) {
    return MoveLinesTo({line}, target, other).front();
}

std::vector<bool> MoveLinesTo(const std::vector<std::string>& lines, EntryLineList& target,
                              EntryLineList& other) {
    std::vector<bool> added;
    added.reserve(lines.size());
    for (const std::string& line : lines) {
        // Each line is checked against target as it grows, so a line given twice is added once and
        // reports false the second time; other is pruned only after all the adds.
        const bool isNew = !target.Contains(line);
        if (isNew) target.Add(line);
        added.push_back(isNew);
    }
    other.EraseAt(other.FindEach(lines));
    return added;
}

}  // namespace pellaro
