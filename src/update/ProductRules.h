// Product knowledge as data: the product codes, the rows that correct a
// product's name or version, and the matching of uninstall entries. Rows
// can be added without touching the code that applies them; none names the
// maker of this program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "update/U_RivuFct.h"

namespace pellaro {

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

struct ProductCode {
    const char* code;
    const char* product;
    const char* company;
    UninstallMatch match;
    const char* nameText;
    const char* extra;  // second word or folder, as the match needs
};
// The code's row, or null for a path.
const ProductCode* FindProductCode(std::string_view pathOrCode);

// The name rows after the general steps: `folders` are the path's folder
// names.
std::string ApplyNameRules(std::string name, const FileVersionInfoRec& fields,
                           const std::string& baseName, const std::vector<std::string>& folders);
// Node.js marks its long-term support majors in its change log's table:
// " (LTS)" when the line of this major says so, else " (Current)".
std::string NodeReleaseSuffix(std::string_view changelog, int major);

// The version rows after the general steps.
std::string ApplyVersionRules(std::string version, const std::string& company);

}  // namespace pellaro
