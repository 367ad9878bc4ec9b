/*
 * Turns a program file's version-resource fields and surroundings into a product name, a company
 * and a version, wrapping general clean-up steps around the product rows. The company step takes
 * the product name, and the version step takes both name and company, so they are called in that
 * order. Text helpers such as NumericPrefix, CleanName and XmlElementText serve these steps and
 * the rows alike. An AIR application descriptor beside the program fills in the name and version
 * when the resource gives none.
 */
#include "update/U_RivuFct.h"

#include <algorithm>

#include "app/U_ZaltUtils.h"
#include "update/ProductRules.h"
#include "update/U_Version.h"

namespace pellaro {

namespace {

std::string LastWord(std::string_view text, std::string_view delimiters) {
    return GetField(text, FieldCount(text, delimiters) - 1, delimiters);
}

// The text without its last word and the delimiter before it.
std::string WithoutLastWord(std::string_view text, std::string_view delimiters) {
    // Cuts at the last delimiter of any kind. Text with no delimiter gives empty text, not the
    // text itself.
    const size_t at = text.find_last_of(delimiters);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string PadToFourParts(std::string text) {
    size_t parts = text.empty() ? 0 : 1 + std::count(text.begin(), text.end(), '.');
    for (; parts < 4; ++parts) text += ".0";
    return text;
}

TRivuVersion Version(std::string_view text) { return TRivuVersion::CreateFromText(text); }

constexpr char kCopyrightSign[] = "\xC2\xA9";      // ©
constexpr char kRegisteredSign[] = "\xC2\xAE";     // ®
constexpr char kTradeMarkSign[] = "\xE2\x84\xA2";  // ™

}  // namespace

// Digits are kept, commas become dots, spaces are skipped, and any other character stops the scan.
// "1,2 beta" gives "1.2", and "1 2" gives "12".
std::string NumericPrefix(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            result += c;
        } else if (c == '.' || c == ',') {
            result += '.';
        } else if (c != ' ') {
            break;
        }
    }
    return result;
}

// Empty text counts as digits and dots.
bool IsDigitsAndDots(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string CleanName(std::string_view text) {
    std::string_view name = text;
    // Looking for an address costs the last word's length, so it is looked
    // for again only when the end has moved: the whole walk stays linear.
    const char* checkedEnd = nullptr;
    // Repeats until a pass changes nothing, since one step can expose work for another. "?Foo -"
    // loses "?", then " -", and ends as "Foo".
    for (;;) {
        const std::string_view before = name;
        // The view only shrinks, so an unchanged end means the address check already ran on this
        // end.
        if (name.data() + name.size() != checkedEnd) {
            name = StripTrailingUrlsView(name);
            checkedEnd = name.data() + name.size();
        }
        name = TrimBlanksView(name);
        if (name.starts_with('?')) name.remove_prefix(1);
        if (name.ends_with(" -")) name.remove_suffix(2);
        if (name == "@") name = name.substr(0, 0);
        // Comparing position and length is enough, because every step only narrows the same
        // buffer.
        if (name.data() == before.data() && name.size() == before.size()) break;
    }
    return std::string(name);
}

std::string XmlElementText(std::string_view xml, std::string_view element) {
    // Accepts "<element" only when '>' or a space follows. Seeking "name" therefore skips
    // "<namespace>" but takes "<name lang=...>".
    const std::string open = "<" + std::string(element);
    for (size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        const size_t after = at + open.size();
        if (after >= xml.size() || (xml[after] != '>' && xml[after] != ' ')) continue;
        // The content starts after the first '>' past the tag name, which skips any attributes.
        const size_t start = xml.find('>', after);
        const size_t end = xml.find("</" + std::string(element) + ">", start);
        // A tag with no closing tag ends the search with empty text; later tags are not tried.
        if (start == std::string_view::npos || end == std::string_view::npos) return {};
        std::string text = TrimBlanks(xml.substr(start + 1, end - start - 1));
        // A value wrapped in a comment is unwrapped: "<!-- 1.0 -->" gives "1.0".
        if (text.starts_with("<!--")) text = TrimBlanks(text.substr(4));
        if (text.ends_with("-->")) text = TrimBlanks(text.substr(0, text.size() - 3));
        return text;
    }
    return {};
}

namespace {

constexpr std::string_view kAirDescriptor = "META-INF\\AIR\\application.xml";

// An element of the AIR application descriptor beside the program.
std::string AirDescriptorText(const ProductFacts& facts, std::string_view element) {
    const std::string xml = facts.Beside(kAirDescriptor);
    return xml.empty() ? std::string() : XmlElementText(xml, element);
}

}  // namespace

std::string ProductNameFromFacts(const ProductFacts& facts) {
    const FileVersionInfoRec& fields = facts.fields;
    const std::string& baseName = facts.baseName;
    const std::string& fd = fields.FileDescription;
    const std::string& pn = fields.ProductName;
    const std::string& in = fields.InternalName;
    // " - " is first collapsed to "-" in the description and product name. The description is then
    // counted at spaces and dashes, and the other two at spaces only.
    const int wFD = FieldCount(ReplaceText(fd, " - ", "-"), " -");
    const int wPN = FieldCount(ReplaceText(pn, " - ", "-"), " ");
    const int wIN = FieldCount(in, " ");

    std::string name;
    // The product name is the first pick when it has one to four words.
    if (wPN > 0 && wPN < 5) name = pn;
    // The description replaces that pick when all of these hold. It has at least as many words and
    // no '(', or the pick holds ®. It has at most three words, or four when the product name
    // differs from the base name. It does not begin with the product name, a test that updater and
    // shockwave files bypass.
    const bool describesMore = (wFD >= wPN && fd.find('(') == std::string::npos) ||
                               name.find(kRegisteredSign) != std::string::npos;
    const bool shortEnough = wFD < 4 || (wFD == 4 && !SameTextAscii(pn, baseName));
    const bool notJustTheProduct =
        SameTextAscii(baseName, "updater") || SameTextAscii(pn, "shockwave") || !StartsText(fd, pn);
    if (wFD > 0 && describesMore && shortEnough && notJustTheProduct) name = fd;
    // With nothing picked, the last non-empty of internal name, product name and description wins,
    // so the description is preferred.
    if (name.empty()) {
        if (wIN > 0) name = in;
        if (wPN > 0) name = pn;
        if (wFD > 0) name = fd;
    }
    // The internal name replaces an empty pick or one of more than six words.
    if (wIN > 0 && (FieldCount(name, " ") > 6 || name.empty())) name = in;
    name = ApplyNameRules(NamePhase::kChosen, name, facts);

    // General clean-up.
    if (FieldCount(name, " ") >= 2 && name.find(')') == name.size() - 1) {
        // Cuts at the latest "(64", "(32" or "(16": "Foo Player (64-bit)" gives "Foo Player".
        size_t cut = std::string::npos;
        for (const char* bits : {"(64", "(32", "(16"}) {
            const size_t at = name.find(bits);
            if (at != std::string::npos && (cut == std::string::npos || at > cut)) cut = at;
        }
        if (cut != std::string::npos) name = TrimBlanks(name.substr(0, cut));
    }
    const std::string last = LastWord(name, " ");
    // A version-like last word is dropped. It must start with a dot, 'v' or a digit, continue with
    // digits and dots only, and hold a dot or be shorter than four characters. "Foo v2" and "Foo
    // 1.5" lose it, while "Foo 2010" keeps its year.
    if (!last.empty() && (last[0] == '.' || last[0] == 'v' || (last[0] >= '0' && last[0] <= '9')) &&
        IsDigitsAndDots(std::string_view(last).substr(1)) &&
        (last.find('.') != std::string::npos || last.size() < 4)) {
        name = WithoutLastWord(name, " ");
    }
    if (ContainsText("(tm)", LastWord(name, " "))) name = WithoutLastWord(name, " ");
    name = ReplaceText(name, kTradeMarkSign, "");
    if (name.ends_with('.')) name.pop_back();
    // Only when clean-up left nothing are the AIR descriptor's name and then its filename tried.
    if (name.empty()) {
        name = AirDescriptorText(facts, "name");
        if (name.empty()) name = AirDescriptorText(facts, "filename");
    }
    for (const char* suffix : {" MFC", ".exe", ".dll", ".dll loader", "Application",
                               "application file", "main executable"}) {
        name = StripSuffix(name, suffix);
    }
    for (const char* prefix : {"Main executable for", "ShInstUtil - "}) {
        name = StripPrefix(name, prefix);
    }
    name = CleanName(name);
    for (const std::string& suffix :
         {std::string("for Windows"), std::string("for Win32"), std::string("for Windows NT"),
          std::string("for Windows NT/2000/XP/Vista"), std::string("for Windows 98/Me/2000/XP"),
          std::string("for Windows XP"), std::string("for WindowsNT"), std::string("for Win2k/XP"),
          std::string("for Windows(R)"), std::string("for Windows") + kRegisteredSign,
          std::string("for Windows 2000/XP"), std::string("for Windows 9x/Me/NT/2k/XP"),
          std::string("64-bit"), std::string("32-bit"), std::string(" executable")}) {
        name = StripSuffix(name, suffix);
    }
    // The base name fills an emptied name, so the cleaned-phase rows always get text.
    if (name.empty()) name = baseName;
    name = ApplyNameRules(NamePhase::kCleaned, TrimBlanks(name), facts);
    // A trailing " x64" and an existing mark are removed first: "Foo x64" and "Foo (64 bits)" both
    // end as "Foo (64 bits)".
    if (facts.is64Bit) {
        name = StripSuffix(StripSuffix(name, " x64"), " (64 bits)") + " (64 bits)";
    }
    // Names made of question marks, or starting with '$', give empty text.
    if (name == "?" || name.find("??") != std::string::npos || name.starts_with('$')) name.clear();
    return name;
}

std::string ApplyCompanyRules(std::string_view source, const std::string& product) {
    // Only the first line counts, and a lone "-" means no company.
    std::string text = TrimBlanks(TextBefore(source, "\r"));
    if (text == "-") text.clear();
    // Rows run before the licence filtering, so an empty text can still receive a product row's
    // company.
    text = ApplyCompanyRows(std::move(text), product);
    for (const char* phrase :
         {"GPL", "GNU GPL", "GNU General Public License", "GNU GPL v2", "GNU GPL v3",
          "GNU General Public License v2", "GNU General Public License v3", "GPL v2", "GPL v3",
          "GPLv2", "GPLv3", "Freeware", "Open Source", "Public Domain", "LGPL"}) {
        if (SameTextAscii(text, phrase)) text.clear();
    }
    if (text.find("GNU GPL") != std::string::npos) text.clear();
    for (const char* phrase : {"(GPL)", " - Licensed under GPL", " - GPL", " GPL", " (GNU GPL)"}) {
        text = TrimBlanks(StripSuffix(text, phrase));
    }
    for (const char* prefix : {"Author: ", "Original author: ", "Developed by "}) {
        text = StripPrefix(text, prefix);
    }
    // A web address at the end, with nothing after it but itself, behind
    // a name of at least five (before "http://") or nine (before "www.")
    // characters.
    const size_t http = text.find("http://");
    const size_t www = text.find("www.");
    // The space test makes sure nothing follows the address. A long enough name is kept without
    // the address, while an address near the start stays.
    if (http != std::string::npos && http >= 5 && text.find(' ', http) == std::string::npos) {
        text = TrimBlanks(text.substr(0, http));
    } else if (www != std::string::npos && www >= 9 && text.find(' ', www) == std::string::npos) {
        text = TrimBlanks(text.substr(0, www));
    }
    if (EndsText(text, "L.L.C.")) text = text.substr(0, text.size() - 6) + "LLC";
    // Trailing "-", ",", ";", "(" and "[" are peeled off with the blanks between them, always
    // keeping one character: "Foo, (" becomes "Foo".
    while (text.size() > 1 && std::string_view("-,;([").find(text.back()) != std::string::npos) {
        text.pop_back();
        text = TrimBlanks(text);
    }
    if (SameTextAsAny(text, {"TODO", "Company", "none", "."}) || text.starts_with('$'))
        text.clear();
    return CleanName(text);
}

std::string CompanyFromFields(const FileVersionInfoRec& fields, const std::string& product) {
    // A CompanyName of just ", LLC" counts as empty.
    std::string company = fields.CompanyName == ", LLC" ? std::string() : fields.CompanyName;
    const std::string copyright = TrimBlanks(fields.LegalCopyright);
    company = ApplyCompanyRules(company, product);
    if (company.empty() && !copyright.empty()) company = ApplyCompanyRules(copyright, product);
    const std::string cleaned = CleanCopyright(company);
    // CleanCopyright's result is run through the rules again only when it changed the text.
    if (cleaned != company) company = ApplyCompanyRules(cleaned, product);
    if (company == "?" || company.find("??") != std::string::npos) company.clear();
    return company;
}

std::string ProductVersionFromFields(const std::string& fixedVersion,
                                     const FileVersionInfoRec& fields,
                                     const std::string& productName, const std::string& company) {
    // The fixed version is the base, and "File not found" counts as none. Field versions written
    // with ", " become dotted.
    std::string v = fixedVersion == "File not found" ? std::string() : fixedVersion;
    const std::string fv = ReplaceText(fields.FileVersion, ", ", ".");
    const std::string pv = ReplaceText(fields.ProductVersion, ", ", ".");
    const bool ignoreProductVersion = IgnoresProductVersionText(productName);

    if (!fv.empty() && IsDigitsAndDots(fv)) {
        const std::string padded = PadToFourParts(fv);
        if (Version(padded).IsNewerThan(Version(v)) && Version(padded).VH() == Version(v).VH()) {
            v = padded;
        }
    }
    if (v.find('.') != std::string::npos && pv.find('.') != std::string::npos) {
        const std::string n = NumericPrefix(pv);
        const TRivuVersion current = Version(v);
        const TRivuVersion numeric = Version(n);
        if (current.VH() < numeric.VH() && current.Major == numeric.Major &&
            std::to_string(current.Minor) + std::to_string(current.Release) !=
                std::to_string(numeric.Minor) &&
            !ignoreProductVersion) {
            v = n;
        }
        // A zero version takes any product version whose VH() is non-zero.
        if (v == "0.0.0.0" && numeric.VH() != 0) v = n;
    }
    const std::string n = NumericPrefix(pv);
    const std::string f = NumericPrefix(fv);
    // When product and file versions share VH() and both beat v, the longer of the two texts is
    // taken.
    if (Version(n).VH() == Version(f).VH() && Version(n).IsNewerThan(Version(v)) &&
        !ignoreProductVersion && Version(n).IsSet() && Version(f).IsSet()) {
        v = n.size() > f.size() ? n : f;
    }
    if ((v == "1.0.0.0" || v == "1.0.0.1") && !fv.empty() && IsDigitsAndDots(fv)) {
        v = PadToFourParts(NumericPrefix(fv));
    }
    // A version still unset, or starting 0.0.0, takes a newer product version.
    if (v == "1.0.0.0" || v == "1.0.0.1" || v.starts_with("0.0.0")) {
        if (Version(n).IsNewerThan(Version(v))) v = n;
    }
    return ApplyVersionRules(v, company);
}

std::string CompanyFromFacts(const ProductFacts& facts, const std::string& product) {
    const std::string known = CompanyOfUnnamedProgram(facts);
    return known.empty() ? CompanyFromFields(facts.fields, product) : known;
}

std::string ProductVersionFromFacts(const ProductFacts& facts, const std::string& productName,
                                    const std::string& company) {
    // Sources in order: the product-file rows, then the AIR descriptor's versionNumber (only when
    // there is no fixed version), then the resource fields.
    if (std::optional<std::string> version = VersionFromProductFiles(facts, productName)) {
        return *version;
    }
    if (facts.fixedVersion.empty()) {
        std::string air = AirDescriptorText(facts, "versionNumber");
        if (!air.empty()) return air;
    }
    return ProductVersionFromFields(facts.fixedVersion, facts.fields, productName, company);
}

}  // namespace pellaro
