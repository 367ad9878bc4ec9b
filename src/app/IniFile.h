// The Windows INI format, read and rewritten in memory: sections of
// "name=value" lines. Lines that are not touched (comments, other sections,
// other names, even garbage) are written back as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellaro {

class IniDocument {
public:
    explicit IniDocument(std::string_view text = {});

    // The names of a section in file order, each with the value of its first
    // occurrence (as Windows reads them); empty when the section is missing.
    std::vector<std::pair<std::string, std::string>> Section(std::string_view section) const;
    std::optional<std::string> Value(std::string_view section, std::string_view name) const;

    // Replaces the value of the first occurrence, or adds the name at the
    // end of its section, or the section at the end of the document. Line
    // breaks in names and values are escaped, so they read back as they
    // were; false (nothing written) for a name or section that could not
    // read back as itself ("a=b", "[x", ";x", blanks at its ends).
    bool SetValue(std::string_view section, std::string_view name, std::string_view value);

    // The document, every line ended by CR LF.
    std::string Text() const;

private:
    struct Line {
        std::string text;
        std::string section;  // the section the line belongs to ("" before the first)
        bool isHeader = false;
        std::string name;  // for "name=value" lines
        std::string value;
        bool isEntry = false;
    };
    static Line ParseLine(std::string_view text, const std::string& section);
    size_t EndOfSection(std::string_view section) const;

    std::vector<Line> lines_;
};

// A DWORD as "settings.ini" stores it: signed decimal; 0 for any text that
// is not a whole number within 32 bits.
int ParseIniDword(std::string_view text);

}  // namespace pellaro
