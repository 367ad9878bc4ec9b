#include "app/IniFile.h"

#include <unordered_map>

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

// Windows drops one pair of double quotes around a value.
std::string Unquote(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool HasLineBreakOrEscape(std::string_view text) {
    return text.find_first_of("\r\n\x1B") != std::string_view::npos;
}

// Only a text with a line break (or the escape itself) is escaped: every
// value written so far stays as it was.
std::string Escaped(std::string_view text) {
    return HasLineBreakOrEscape(text) ? EscapeSeparators(text) : std::string(text);
}

// A value that reading would change (blanks at its ends, quotes around
// it) is written between quotes, which reading takes off again; line
// breaks are escaped, so a value is always one line.
std::string Stored(std::string_view value) {
    const std::string text = Escaped(value);
    const bool changes = !text.empty() && (static_cast<unsigned char>(text.front()) <= ' ' ||
                                           static_cast<unsigned char>(text.back()) <= ' ' ||
                                           (text.front() == '"' && text.back() == '"'));
    return changes ? "\"" + text + "\"" : text;
}

// A name that reads back as itself: one that holds "=", starts with "[" or
// ";" or has blanks at its ends would read as something else.
bool StorableName(const std::string& name) {
    return !name.empty() && name.find('=') == std::string::npos && name.front() != '[' &&
           name.front() != ';' && TrimBlanks(name) == name;
}

std::string FoldedAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        Line line = ParseLine(text.substr(start, end - start), section);
        if (line.isHeader) section = line.section;
        lines_.push_back(std::move(line));
        // CR LF, a lone CR and a lone LF all end a line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}

IniDocument::Line IniDocument::ParseLine(std::string_view text, const std::string& section) {
    Line line;
    line.text = std::string(text);
    line.section = section;
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.size() >= 2 && trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string::npos) {
            line.isHeader = true;
            line.section = TrimBlanks(trimmed.substr(1, close - 1));
            return line;
        }
    }
    if (trimmed.empty() || trimmed.front() == ';') return line;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos || equals == 0) return line;
    line.isEntry = true;
    line.name = UnescapeSeparators(TrimBlanks(trimmed.substr(0, equals)));
    line.value = UnescapeSeparators(Unquote(TrimBlanks(trimmed.substr(equals + 1))));
    return line;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Section(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, const std::string*> first;  // a duplicate reads the first value
    for (const Line& line : lines_) {
        if (!line.isEntry || !SameTextAscii(line.section, section)) continue;
        const auto [found, isNew] = first.emplace(FoldedAscii(line.name), &line.value);
        entries.emplace_back(line.name, *found->second);
    }
    return entries;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view name) const {
    for (const Line& line : lines_) {
        if (line.isEntry && SameTextAscii(line.section, section) &&
            SameTextAscii(line.name, name)) {
            return line.value;
        }
    }
    return std::nullopt;
}

// Just after the section's last entry (or its header); npos when the
// section does not exist.
size_t IniDocument::EndOfSection(std::string_view section) const {
    size_t end = std::string::npos;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!SameTextAscii(lines_[i].section, section)) continue;
        if (lines_[i].isHeader || lines_[i].isEntry) end = i + 1;
    }
    return end;
}

bool IniDocument::SetValue(std::string_view section, std::string_view name,
                           std::string_view value) {
    const std::string storedName = Escaped(name);
    if (!StorableName(storedName) || HasLineBreakOrEscape(section) ||
        section.find(']') != std::string_view::npos) {
        return false;
    }
    for (Line& line : lines_) {
        if (line.isEntry && SameTextAscii(line.section, section) &&
            SameTextAscii(line.name, name)) {
            line.text = Escaped(line.name) + "=" + Stored(value);
            line.value = std::string(value);
            return true;
        }
    }
    Line entry = ParseLine(storedName + "=" + Stored(value), std::string(section));
    const size_t end = EndOfSection(section);
    if (end != std::string::npos) {
        entry.section = lines_[end - 1].section;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
        return true;
    }
    lines_.push_back(ParseLine("[" + std::string(section) + "]", std::string(section)));
    lines_.push_back(std::move(entry));
    return true;
}

std::string IniDocument::Text() const {
    std::string text;
    for (const Line& line : lines_) text += line.text + "\r\n";
    return text;
}

int ParseIniDword(std::string_view text) { return ToIntDef(TrimBlanks(text), 0); }

}  // namespace pellaro
