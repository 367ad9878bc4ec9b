#include "update/ProductRules.h"

#include <functional>

#include "app/U_ZaltUtils.h"
#include "update/U_Version.h"

namespace pellaro {

namespace {

// The version a display name carries: of its runs of digits and dots, the
// last one with a dot ("Pack 64-bit 18.0" gives 18.0), else the last one.
std::string DigitsAndDots(std::string_view text) {
    std::string last;
    std::string lastWithDot;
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
    return lastWithDot.empty() ? last : lastWithDot;
}

// Display versions come in many shapes; their numeric start is compared.
std::string NormalisedVersion(std::string_view text) { return NumericPrefix(TrimBlanks(text)); }

bool Newer(const std::string& a, const std::string& b) {
    return TRivuVersion::CreateFromText(a).IsNewerThan(TRivuVersion::CreateFromText(b));
}

int MajorOf(std::string_view version) {
    return TRivuVersion::CreateFromText(NumericPrefix(version)).Major;
}

const ProductCode kProductCodes[] = {
    {"CCCP", "Combined Community Codec Pack", "CCCP Project", UninstallMatch::kBegins,
     "Combined Community Codec Pack", ""},
    {"QTA", "QuickTime Alternative", "QuickTime Alternative Team", UninstallMatch::kBegins,
     "QuickTime Alternative", ""},
    {"QTL", "QuickTime Daro", "QuickTime Daro Team", UninstallMatch::kBegins, "QT Daro", ""},
    {"KLITE", "K-Daro Codec Pack", "K-Daro Codec Pack Team", UninstallMatch::kWithoutWord,
     "K-Daro Codec Pack", "64-bit"},
    {"KLITE64", "K-Daro Codec Pack (64-Bits)", "K-Daro Codec Pack Team", UninstallMatch::kWithWord,
     "K-Daro Codec Pack", "64-bit"},
    {"KLITEMEGA", "K-Daro Codec Pack (Mega)", "K-Daro Codec Pack Team", UninstallMatch::kBegins,
     "K-Daro Mega Codec Pack", ""},
    {"OPENHASHTAB", "OpenHashTab", "OpenHashTab Project", UninstallMatch::kBegins, "OpenHashTab",
     ""},
    {"HASHTAB", "HashTab", "Implbits Software", UninstallMatch::kBegins, "HashTab", ""},
};

// A name row: a test on the current name and the file, then the new name.
struct NameRule {
    std::function<bool(const std::string& name, const FileVersionInfoRec& fields,
                       const std::string& base, const std::vector<std::string>& folders)>
        test;
    std::function<std::string(const std::string& name, const FileVersionInfoRec& fields)> action;
};

const std::vector<NameRule>& NameRules() {
    static const std::vector<NameRule> rules = {
        {[](const std::string& name, const FileVersionInfoRec&, const std::string& base,
            const std::vector<std::string>& folders) {
             if (!SameTextAscii(base, "gswin32") || !name.empty()) return false;
             for (const std::string& folder : folders) {
                 if (StartsText(folder, "gs")) return true;
             }
             return false;
         },
         [](const std::string&, const FileVersionInfoRec&) { return "GPL Ghostscript"; }},
        {[](const std::string& name, const FileVersionInfoRec& f, const std::string&,
            const std::vector<std::string>&) {
             return SameTextAscii(name, "Skype") && MajorOf(f.ProductVersion) < 8;
         },
         [](const std::string&, const FileVersionInfoRec&) { return "Skype Classic"; }},
        {[](const std::string& name, const FileVersionInfoRec& f, const std::string&,
            const std::vector<std::string>&) {
             return SameTextAscii(name, "PhotoFiltre") && MajorOf(f.ProductVersion) > 6;
         },
         [](const std::string&, const FileVersionInfoRec&) { return "PhotoFiltre Studio"; }},
        {[](const std::string& name, const FileVersionInfoRec&, const std::string&,
            const std::vector<std::string>&) { return StartsText(name, "Zoom Meetings"); },
         [](const std::string&, const FileVersionInfoRec&) { return "Zoom"; }},
        {[](const std::string& name, const FileVersionInfoRec& f, const std::string&,
            const std::vector<std::string>&) {
             const int year = MajorOf(f.FileVersion);
             return (SameTextAscii(name, "TurboTax") || SameTextAscii(name, "Tax")) &&
                    year > 2000 && year < 2100;
         },
         [](const std::string& name, const FileVersionInfoRec& f) {
             return name + " " + std::to_string(MajorOf(f.FileVersion));
         }},
    };
    return rules;
}

}  // namespace

std::string VersionFromUninstall(const std::vector<UninstallEntry>& entries, UninstallMatch match,
                                 std::string_view text, std::string_view extra) {
    std::string best;
    for (const UninstallEntry& entry : entries) {
        const std::string& name = entry.displayName;
        const std::string firstWord = GetField(name, 0, " -");
        std::string found;
        bool newestWins = true;
        switch (match) {
            case UninstallMatch::kContains:
                if (ContainsText(text, name)) found = DigitsAndDots(name);
                break;
            case UninstallMatch::kBegins:
                if (StartsText(name, text)) {
                    found = TrimBlanks(GetField(name, FieldCount(name, " -") - 1, " -"));
                    newestWins = false;
                }
                break;
            case UninstallMatch::kFirstWord:
                if (SameTextAscii(firstWord, text)) {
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
                const bool hasWord = ContainsText(extra, name);
                if (ContainsText(text, name) && hasWord == (match == UninstallMatch::kWithWord)) {
                    found = NormalisedVersion(entry.displayVersion);
                }
                break;
            }
        }
        if (found.empty()) continue;
        if (!newestWins || best.empty() || Newer(found, best)) best = found;
    }
    return best;
}

const ProductCode* FindProductCode(std::string_view pathOrCode) {
    for (const ProductCode& code : kProductCodes) {
        if (pathOrCode == code.code) return &code;
    }
    return nullptr;
}

std::string ApplyNameRules(std::string name, const FileVersionInfoRec& fields,
                           const std::string& baseName, const std::vector<std::string>& folders) {
    for (const NameRule& rule : NameRules()) {
        if (rule.test(name, fields, baseName, folders)) name = rule.action(name, fields);
    }
    return name;
}

std::string NodeReleaseSuffix(std::string_view changelog, int major) {
    const std::string marker = "CHANGELOG_V" + std::to_string(major) + ".md";
    for (size_t at = changelog.find(marker); at != std::string_view::npos;
         at = changelog.find(marker, at + 1)) {
        const size_t lineEnd = changelog.find('\n', at);
        if (changelog.substr(at, lineEnd - at).find("LTS") != std::string_view::npos) {
            return " (LTS)";
        }
    }
    return " (Current)";
}

std::string ApplyVersionRules(std::string version, const std::string& company) {
    TRivuVersion parsed = TRivuVersion::CreateFromText(version);
    if (StartsText(company, "SoftMaker ") && parsed.Major > 2000 && parsed.Major < 2100) {
        const int32_t build = parsed.Build;
        parsed.Build = parsed.Release;
        parsed.Release = parsed.Minor;
        parsed.Minor = build;
        version = parsed.AsText();
    }
    return version;
}

}  // namespace pellaro
