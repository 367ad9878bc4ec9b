// Product knowledge as data: the product codes, and the rows that correct
// what the general path makes of a file's name, company and version. Each
// row works over a `ProductFacts` record, so the rows are plain code; rows
// can be added without touching the code that applies them. None names the
// maker of this program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/U_RivuFct.h"

namespace pellaro {

// What identification knows of a program file. The Win32 side fills the
// plain fields and gives readers for what only some rows need, so a file of
// the product is read only when a row asks for it.
struct ProductFacts {
    std::string baseName;              // the file's name without its extension
    std::vector<std::string> folders;  // the names of the path's folders, outermost first
    bool is64Bit = false;
    FileVersionInfoRec fields;
    std::string fixedVersion;  // the version resource's fixed version; "" when none
    // A text file by its path relative to the program's folder; "" when it
    // cannot be read. Reads are bounded.
    std::function<std::string(std::string_view relativePath)> readBeside;
    // The program file's bytes; "" when they cannot be read.
    std::function<std::string()> readProgram;

    std::string Beside(std::string_view relativePath) const {
        return readBeside ? readBeside(relativePath) : std::string();
    }
    std::string Program() const { return readProgram ? readProgram() : std::string(); }
};

// How an uninstall entry's "DisplayName" must match, and where its version
// comes from (see VersionFromUninstall).
enum class UninstallMatch {
    kContains,         // holds the text; digits and dots of the name; newest wins
    kBegins,           // begins with the text; the name's last word; last match wins
    kFirstWord,        // first word is the text; the second word; last match wins
    kFirstWordDigits,  // first word is the text; digits and dots of the name; newest wins
    kInFolder,         // holds the text, in the given folder if any; "DisplayVersion"
    kWithWord,         // holds the text and the second word; "DisplayVersion"
    kWithoutWord,      // holds the text but not the second word; "DisplayVersion"
};

struct UninstallEntry {
    std::string displayName;
    std::string displayVersion;
    std::string installLocation;
};

// The version one registry view gives for a product, or empty text.
std::string VersionFromUninstall(const std::vector<UninstallEntry>& entries, UninstallMatch match,
                                 std::string_view text, std::string_view extra = {});
// The version the installed programs give for a product: the Win32 side
// searches the uninstall entries of every view.
using UninstallLookup =
    std::function<std::string(UninstallMatch match, std::string_view text, std::string_view extra)>;

// A product known by a code in place of a path; its version comes from the
// uninstall entries.
struct ProductCode {
    const char* code;
    const char* product;
    const char* company;
    UninstallMatch match;
    const char* nameText;
    const char* extra;       // second word or folder, as the match needs
    const char* givesWayTo;  // no version when a product that begins so is installed
};
// The code's row, or null for a path.
const ProductCode* FindProductCode(std::string_view pathOrCode);
std::string CodeVersion(const ProductCode& code, const UninstallLookup& lookup);

// When a name row runs: on the name chosen from the fields, or on the
// cleaned name before the " (64 bits)" mark is added.
enum class NamePhase { kChosen, kCleaned };
// The name after the rows of one phase.
std::string ApplyNameRules(NamePhase phase, std::string name, const ProductFacts& facts);
// Node.js marks its long-term support majors in its change log's table:
// " (LTS)" when the line of this major says so, else " (Current)".
std::string NodeReleaseSuffix(std::string_view changelog, int major);

// The company of a program that names none, from where it lives; "" when no
// row knows it.
std::string CompanyOfUnnamedProgram(const ProductFacts& facts);
// The company rows over a company text (`product` for the rows that need
// it); the text unchanged when none matches.
std::string ApplyCompanyRows(std::string text, const std::string& product);

// A version read from the product's own files, before the general path;
// none when no row applies.
std::optional<std::string> VersionFromProductFiles(const ProductFacts& facts,
                                                   const std::string& product);
// Products whose ProductVersion text is not to be preferred to the file
// version.
bool IgnoresProductVersionText(const std::string& product);
// The version rows after the general steps.
std::string ApplyVersionRules(std::string version, const std::string& company);

}  // namespace pellaro
