/*
 * Holds the product-specific tables and rows that the general identification path consults, and
 * the functions that apply them. A product code maps to an uninstall-entry search whose match mode
 * decides both which entries count and how a version is read from them. Name, company and version
 * rows each take the value the general path produced, plus a ProductFacts record, and return a
 * replacement or nothing. Name and company rows run in table order, each on the previous row's
 * output, while file-version rows stop at the first that answers. The tables are built once and
 * only read afterwards.
 */
#include "update/ProductRules.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "app/U_ZaltUtils.h"
#include "update/U_Version.h"

namespace pellaro {

namespace {

// The version a display name carries: of its runs of digits and dots, the
// last one with a dot ("Pack 64-bit 18.0" gives 18.0), else the last one.
std::string DigitsAndDots(std::string_view text) {
    // `last` follows the latest run of all and `lastWithDot` the latest that holds a dot, so a
    // later dotless run such as a bit count cannot displace a dotted version.
    std::string last;
    std::string lastWithDot;
    // Runs start only at a digit, so a lone dot is skipped. For "Pack 64-bit 18.0" the runs are
    // "64" and "18.0", and "18.0" becomes lastWithDot.
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        std::string run;
        while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
            run += text[i++];
        }
        while (run.ends_with('.')) run.pop_back();
        last = run;
        if (run.find('.') != std::string::npos) lastWithDot = run;
    }
    // With no dotted run the last run wins, so "Tool 7 build 12" gives "12". Text with no digits
    // gives empty text.
    return lastWithDot.empty() ? last : lastWithDot;
}

// Display versions come in many shapes; their numeric start is compared.
std::string NormalisedVersion(std::string_view text) { return NumericPrefix(TrimBlanks(text)); }

// True only when a is strictly newer, so an equal version never displaces the earlier pick in
// VersionFromUninstall.
bool Newer(const std::string& a, const std::string& b) {
    return TRivuVersion::CreateFromText(a).IsNewerThan(TRivuVersion::CreateFromText(b));
}

int MajorOf(std::string_view version) {
    return TRivuVersion::CreateFromText(NumericPrefix(version)).Major;
}

// Columns: code, product, company, match mode, name text, extra word or folder, and the product it
// gives way to. KLITE and KLITE64 share one name text and split on whether the entry's name holds
// "64-bit", so no entry is found by both.
const ProductCode kProductCodes[] = {
    {"CCCP", "Combined Community Codec Pack", "CCCP Project", UninstallMatch::kBegins,
     "Combined Community Codec Pack", "", nullptr},
    {"QTA", "QuickTime Alternative", "QuickTime Alternative Team", UninstallMatch::kBegins,
     "QuickTime Alternative", "", nullptr},
    {"QTL", "QuickTime Daro", "QuickTime Daro Team", UninstallMatch::kBegins, "QT Daro", "",
     nullptr},
    {"KLITE", "K-Daro Codec Pack", "K-Daro Codec Pack Team", UninstallMatch::kWithoutWord,
     "K-Daro Codec Pack", "64-bit", nullptr},
    {"KLITE64", "K-Daro Codec Pack (64-Bits)", "K-Daro Codec Pack Team", UninstallMatch::kWithWord,
     "K-Daro Codec Pack", "64-bit", nullptr},
    {"KLITEMEGA", "K-Daro Codec Pack (Mega)", "K-Daro Codec Pack Team", UninstallMatch::kBegins,
     "K-Daro Mega Codec Pack", "", nullptr},
    {"OPENHASHTAB", "OpenHashTab", "OpenHashTab Project", UninstallMatch::kBegins, "OpenHashTab",
     "", nullptr},
    // HashTab gives way to its open successor when that is installed.
    {"HASHTAB", "HashTab", "Implbits Software", UninstallMatch::kBegins, "HashTab", "",
     "OpenHashTab"},
};

// A name row: the new name, or none when the row does not apply.
struct NameRule {
    // ApplyNameRules skips rows of the other phase.
    NamePhase phase;
    // Returns the new name, or none to leave the name as it stands.
    std::function<std::optional<std::string>(const std::string& name, const ProductFacts& facts)>
        apply;
};

const std::vector<NameRule>& NameRules() {
    using Name = std::optional<std::string>;
    // Built on first call and shared afterwards. Rows run in this order, each on the name the
    // previous rows left.
    static const std::vector<NameRule> rules = {
        {NamePhase::kChosen,
         [](const std::string& name, const ProductFacts& facts) -> Name {
             // Fires only when nothing named the program: a gswin32 base name with any folder
             // starting "gs" becomes Ghostscript.
             if (!SameTextAscii(facts.baseName, "gswin32") || !name.empty()) return {};
             for (const std::string& folder : facts.folders) {
                 if (StartsText(folder, "gs")) return "GPL Ghostscript";
             }
             return {};
         }},
        {NamePhase::kChosen,
         [](const std::string& name, const ProductFacts& facts) -> Name {
             // Skype before major 8 becomes "Skype Classic"; from major 8 on the name stays.
             if (!SameTextAscii(name, "Skype") || MajorOf(facts.fields.ProductVersion) >= 8) {
                 return {};
             }
             return "Skype Classic";
         }},
        {NamePhase::kChosen,
         [](const std::string& name, const ProductFacts& facts) -> Name {
             // PhotoFiltre above major 6 is named the Studio edition; at 6 or below the name
             // stays.
             if (!SameTextAscii(name, "PhotoFiltre") || MajorOf(facts.fields.ProductVersion) <= 6) {
                 return {};
             }
             return "PhotoFiltre Studio";
         }},
        {NamePhase::kChosen,
         [](const std::string& name, const ProductFacts&) -> Name {
             if (!StartsText(name, "Zoom Meetings")) return {};
             return "Zoom";
         }},
        {NamePhase::kChosen,
         [](const std::string& name, const ProductFacts& facts) -> Name {
             // The file version's major is read as a year: "TurboTax" with FileVersion 2023.1
             // becomes "TurboTax 2023". A major outside 2001 to 2099 leaves the name alone.
             const int year = MajorOf(facts.fields.FileVersion);
             if (!(SameTextAscii(name, "TurboTax") || SameTextAscii(name, "Tax")) || year <= 2000 ||
                 year >= 2100) {
                 return {};
             }
             return name + " " + std::to_string(year);
         }},
        // Node.js: its release line, from the change log beside the program.
        {NamePhase::kCleaned,
         [](const std::string& name, const ProductFacts& facts) -> Name {
             if (!SameTextAscii(name, "Node.js")) return {};
             // Runs in the cleaned phase. When no change log is beside the program, the name gets
             // no suffix.
             const std::string changelog = facts.Beside("CHANGELOG.md");
             if (changelog.empty()) return {};
             return name + NodeReleaseSuffix(changelog, MajorOf(facts.fields.ProductVersion));
         }},
    };
    return rules;
}

// Company rows: a text that begins with the key (case counts) or holds it
// (case does not count) becomes the company.
struct CompanyRule {
    // Selects how ApplyCompanyRows tests the key.
    enum Test { kBeginsWith, kContains, kEmptyForProduct } test;
    const char* key;  // for kEmptyForProduct: a text the product name holds
    const char* company;
};
// Each matching row replaces the text, so a later row tests what an earlier row put there. The
// first row fires only on an empty company text.
const CompanyRule kCompanyRules[] = {
    {CompanyRule::kEmptyForProduct, "WizTree", "Antibody Software"},
    {CompanyRule::kBeginsWith, "AMD", "Advanced Micro Devices, Inc."},
    {CompanyRule::kBeginsWith, "ATI Tech", "Advanced Micro Devices, Inc."},
    {CompanyRule::kContains, "microsoft", "Microsoft"},
    {CompanyRule::kBeginsWith, "Intel ", "Intel"},
    {CompanyRule::kBeginsWith, "Intel(", "Intel"},
};

// Programs that name no company, known by their file and folder names.
struct UnnamedProgram {
    const char* baseName;
    const char* folder;  // the folder the program is in
    const char* company;
};
// CompanyOfUnnamedProgram matches these on the base name and the innermost folder, ignoring ASCII
// case.
const UnnamedProgram kUnnamedPrograms[] = {
    // Exact Audio Copy: its project's web domain stands in.
    {"EAC", "Exact Audio Copy", "exactaudiocopy.de"},
};

// A version row that reads a file of the product: the version, or none when
// the row does not apply or its file says nothing.
struct FileVersionRule {
    // Returns the version, or none to let the next row try.
    std::function<std::optional<std::string>(const ProductFacts& facts, const std::string& product)>
        apply;
};

// Built on first call. VersionFromProductFiles stops at the first row that returns a version.
const std::vector<FileVersionRule>& FileVersionRules() {
    using Version = std::optional<std::string>;
    static const std::vector<FileVersionRule> rules = {
        // DOSBox: the build number stands after the version's format in the
        // program.
        {[](const ProductFacts& facts, const std::string&) -> Version {
            // Only a program named dosbox has its bytes read.
            if (!SameTextAscii(facts.baseName, "dosbox")) return {};
            constexpr std::string_view kFormat = "DOSBox %s r";
            const std::string bytes = facts.Program();
            // Without the format text in the program the row gives none.
            const size_t at = bytes.find(kFormat);
            if (at == std::string::npos) return {};
            const size_t start = at + kFormat.size();
            size_t end = start;
            while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
            // The digits right after the format are passed to ToIntDef with the fixed version's
            // Build as its second argument, and its result becomes the Build part. The other parts
            // come from fixedVersion.
            TRivuVersion parsed = TRivuVersion::CreateFromText(facts.fixedVersion);
            parsed.Build = ToIntDef(bytes.substr(start, end - start), parsed.Build);
            return parsed.AsText();
        }},
        // Tor Browser: the first line of its change log.
        {[](const ProductFacts& facts, const std::string& product) -> Version {
            if (!StartsText(product, "Tor Browser")) return {};
            constexpr std::string_view kStart = "Tor Browser ";
            const std::string text = facts.Beside("TorBrowser\\Docs\\changelog.txt");
            // Only the first line counts, cut at the first CR or LF. An unreadable log gives an
            // empty line and so none.
            const std::string line = text.substr(0, text.find_first_of("\r\n"));
            if (!StartsText(line, kStart)) return {};
            // "Tor Browser 12.5.1 - Release" gives "12.5.1": NumericPrefix skips the space and
            // stops at the dash.
            return NumericPrefix(std::string_view(line).substr(kStart.size()));
        }},
    };
    return rules;
}

// Products whose ProductVersion text runs ahead of or apart from the file.
const char* const kProductVersionTextIgnored[] = {"notepad++"};

}  // namespace

std::string VersionFromUninstall(const std::vector<UninstallEntry>& entries, UninstallMatch match,
                                 std::string_view text, std::string_view extra) {
    // The pick across all entries; it stays empty when none matches.
    std::string best;
    for (const UninstallEntry& entry : entries) {
        const std::string& name = entry.displayName;
        // The first field with spaces and dashes as delimiters. Both first-word modes use it.
        const std::string firstWord = GetField(name, 0, " -");
        std::string found;
        // Modes that read the version from a position in the name take the last matching entry;
        // the others keep the newest by Newer.
        bool newestWins = true;
        switch (match) {
            case UninstallMatch::kContains:
                if (ContainsText(text, name)) found = DigitsAndDots(name);
                break;
            case UninstallMatch::kBegins:
                if (StartsText(name, text)) {
                    // The last space- or dash-separated field: "QuickTime Alternative 3.2.2" gives
                    // "3.2.2".
                    found = TrimBlanks(GetField(name, FieldCount(name, " -") - 1, " -"));
                    newestWins = false;
                }
                break;
            case UninstallMatch::kFirstWord:
                if (SameTextAscii(firstWord, text)) {
                    // The second field: with text "Foo", the name "Foo 2.1 Pro" gives "2.1".
                    found = GetField(name, 1, " -");
                    newestWins = false;
                }
                break;
            case UninstallMatch::kFirstWordDigits:
                if (SameTextAscii(firstWord, text)) found = DigitsAndDots(name);
                break;
            case UninstallMatch::kInFolder:
                if (ContainsText(text, name) &&
                    (extra.empty() || SameTextAscii(entry.installLocation, extra))) {
                    found = NormalisedVersion(entry.displayVersion);
                }
                break;
            case UninstallMatch::kWithWord:
            case UninstallMatch::kWithoutWord: {
                // Whether the entry's name holds the extra word, such as "64-bit". kWithWord needs
                // it present and kWithoutWord needs it absent.
                const bool hasWord = ContainsText(extra, name);
                if (ContainsText(text, name) && hasWord == (match == UninstallMatch::kWithWord)) {
                    found = NormalisedVersion(entry.displayVersion);
                }
                break;
            }
        }
        // Entries that fail to match, or yield no version, never touch the pick.
        if (found.empty()) continue;
        if (!newestWins || best.empty() || Newer(found, best)) best = found;
    }
    return best;
}

// Exact, case-sensitive comparison with each code, so any other text, such as a path, gives null.
const ProductCode* FindProductCode(std::string_view pathOrCode) {
    for (const ProductCode& code : kProductCodes) {
        if (pathOrCode == code.code) return &code;
    }
    return nullptr;
}

std::string CodeVersion(const ProductCode& code, const UninstallLookup& lookup) {
    // A product found by a kBegins search on givesWayTo suppresses this one. With OpenHashTab
    // installed, HASHTAB yields empty text, and its own search never runs.
    if (code.givesWayTo && !lookup(UninstallMatch::kBegins, code.givesWayTo, {}).empty()) return {};
    return lookup(code.match, code.nameText, code.extra);
}

std::string ApplyNameRules(NamePhase phase, std::string name, const ProductFacts& facts) {
    for (const NameRule& rule : NameRules()) {
        if (rule.phase != phase) continue;
        // A row that returns none leaves the name for the next row.
        if (std::optional<std::string> renamed = rule.apply(name, facts))
            name = std::move(*renamed);
    }
    return name;
}

std::string NodeReleaseSuffix(std::string_view changelog, int major) {
    // For major 20 the marker is "CHANGELOG_V20.md". Every occurrence is checked, because the
    // first mention need not be the table's line.
    const std::string marker = "CHANGELOG_V" + std::to_string(major) + ".md";
    for (size_t at = changelog.find(marker); at != std::string_view::npos;
         at = changelog.find(marker, at + 1)) {
        // The text from the marker to the end of its line, or to the end of the log, is searched
        // for "LTS".
        const size_t lineEnd = changelog.find('\n', at);
        if (changelog.substr(at, lineEnd - at).find("LTS") != std::string_view::npos) {
            return " (LTS)";
        }
    }
    // This is also the answer when the major never appears.
    return " (Current)";
}

std::string CompanyOfUnnamedProgram(const ProductFacts& facts) {
    // Only programs with no CompanyName and at least one folder are looked up. folders.back() is
    // the folder that holds the program.
    if (!facts.fields.CompanyName.empty() || facts.folders.empty()) return {};
    for (const UnnamedProgram& program : kUnnamedPrograms) {
        if (SameTextAscii(facts.baseName, program.baseName) &&
            SameTextAscii(facts.folders.back(), program.folder)) {
            return program.company;
        }
    }
    return {};
}

std::string ApplyCompanyRows(std::string text, const std::string& product) {
    for (const CompanyRule& rule : kCompanyRules) {
        // kBeginsWith compares with case. kContains looks for the key in the text, ignoring case.
        // kEmptyForProduct needs an empty text and the key inside the product name.
        const bool matches = rule.test == CompanyRule::kBeginsWith ? StartsStr(text, rule.key)
                             : rule.test == CompanyRule::kContains
                                 ? ContainsText(rule.key, text)
                                 : text.empty() && ContainsText(rule.key, product);
        if (matches) text = rule.company;
    }
    return text;
}

std::optional<std::string> VersionFromProductFiles(const ProductFacts& facts,
                                                   const std::string& product) {
    for (const FileVersionRule& rule : FileVersionRules()) {
        if (std::optional<std::string> version = rule.apply(facts, product)) return version;
    }
    return std::nullopt;
}

bool IgnoresProductVersionText(const std::string& product) {
    return std::any_of(std::begin(kProductVersionTextIgnored), std::end(kProductVersionTextIgnored),
                       [&](const char* name) { return ContainsText(name, product); });
}

std::string ApplyVersionRules(std::string version, const std::string& company) {
    TRivuVersion parsed = TRivuVersion::CreateFromText(version);
    // Applies only to SoftMaker companies whose major lies between 2001 and 2099.
    if (StartsText(company, "SoftMaker ") && parsed.Major > 2000 && parsed.Major < 2100) {
        // Rotates the last three parts: old Build becomes Minor, Minor becomes Release, and
        // Release becomes Build. 2018.1.2.3 ends as 2018.3.1.2.
        const int32_t build = parsed.Build;
        parsed.Build = parsed.Release;
        parsed.Release = parsed.Minor;
        parsed.Minor = build;
        version = parsed.AsText();
    }
    return version;
}

}  // namespace pellaro
