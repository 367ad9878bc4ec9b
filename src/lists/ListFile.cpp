#include "lists/ListFile.h"

namespace pellaro {

std::vector<std::string> ParseListText(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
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

bool MoveLineTo(const std::string& line, EntryLineList& target, EntryLineList& other) {
    const std::string key = target.KeyOf(line);
    const bool added = target.FindWithKey(line, key) == EntryLineList::npos;
    if (added) target.Add(line);
    const size_t onOther = other.FindWithKey(line, key);
    if (onOther != EntryLineList::npos) other.DeleteAt(onOther);
    return added;
}

}  // namespace pellaro
