#include "app/IniFile.h"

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

// A value that reading would change (blanks at its ends, quotes around
// it) is written between quotes, which reading takes off again.
std::string Stored(std::string_view value) {
    const bool changes = !value.empty() && (static_cast<unsigned char>(value.front()) <= ' ' ||
                                            static_cast<unsigned char>(value.back()) <= ' ' ||
                                            (value.front() == '"' && value.back() == '"'));
    return changes ? "\"" + std::string(value) + "\"" : std::string(value);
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
    line.name = TrimBlanks(trimmed.substr(0, equals));
    line.value = Unquote(TrimBlanks(trimmed.substr(equals + 1)));
    return line;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Section(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Line& line : lines_) {
        if (!line.isEntry || !SameTextAscii(line.section, section)) continue;
        entries.emplace_back(line.name, *Value(section, line.name));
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

void IniDocument::SetValue(std::string_view section, std::string_view name,
                           std::string_view value) {
    for (Line& line : lines_) {
        if (line.isEntry && SameTextAscii(line.section, section) &&
            SameTextAscii(line.name, name)) {
            line.text = line.name + "=" + Stored(value);
            line.value = std::string(value);
            return;
        }
    }
    Line entry = ParseLine(std::string(name) + "=" + Stored(value), std::string(section));
    const size_t end = EndOfSection(section);
    if (end != std::string::npos) {
        entry.section = lines_[end - 1].section;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
        return;
    }
    lines_.push_back(ParseLine("[" + std::string(section) + "]", std::string(section)));
    lines_.push_back(std::move(entry));
}

std::string IniDocument::Text() const {
    std::string text;
    for (const Line& line : lines_) text += line.text + "\r\n";
    return text;
}

int ParseIniDword(std::string_view text) { return ToIntDef(TrimBlanks(text), 0); }

}  // namespace pellaro
