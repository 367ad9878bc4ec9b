/*
 * Tests the rules that turn a program's version resource and the files around it into a product
 * name, version and company. FactsFixture stands in for the Win32 side. It fills ProductFacts with
 * a base name and a folder chain, and its readBeside and readProgram callbacks answer from
 * in-memory strings while counting each call, so a test can prove which rules open files. The text
 * helpers are checked alone first, then the general name, version and company paths. Last come the
 * product-specific rows for names, companies, versions, uninstall entries and product codes.
 */
#include <gtest/gtest.h>

#include <map>

#include "update/ProductRules.h"
#include "update/U_RivuFct.h"

using namespace pellaro;

namespace {

// A program's facts as the Win32 side gives them; `beside` holds the files
// beside the program by relative path, and every read is counted.
struct FactsFixture {
    // Passed by reference to the functions under test. Its callbacks capture this fixture, so a
    // copy of the fixture would still read and count through the original.
    ProductFacts facts;
    // The lookup is an exact std::map find, so a key must be spelled as the rule asks for it,
    // separators and case included, e.g. "CHANGELOG.md" or "META-INF\\AIR\\application.xml".
    std::map<std::string, std::string> beside;
    // Returned whole by readProgram as the program's own bytes.
    std::string program;
    // Counts every call to either callback, whether or not a file was found; tests compare it with
    // zero to show that a path decided from fields alone.
    int reads = 0;

    // The cases list folders outermost first, so the last one is the folder that holds the
    // program.
    explicit FactsFixture(std::string baseName = "tool", std::vector<std::string> folders = {}) {
        facts.baseName = std::move(baseName);
        facts.folders = std::move(folders);
        // An absent file reads as an empty string, so a rule cannot tell a missing file from an
        // empty one.
        facts.readBeside = [this](std::string_view relative) {
            ++reads;
            const auto found = beside.find(std::string(relative));
            return found == beside.end() ? std::string() : found->second;
        };
        facts.readProgram = [this] {
            ++reads;
            return program;
        };
    }
};

}  // namespace

TEST(ProductText, NumericPrefixAndDigitsAndDots) {
    EXPECT_EQ(NumericPrefix("1, 9, 0, 28"), "1.9.0.28");
    EXPECT_EQ(NumericPrefix("2.5 beta"), "2.5");
    EXPECT_EQ(NumericPrefix("v2.5"), "");
    EXPECT_TRUE(IsDigitsAndDots(""));
    EXPECT_TRUE(IsDigitsAndDots("1.2.3"));
    EXPECT_FALSE(IsDigitsAndDots("1.2b"));
}

TEST(ProductText, CleanName) {
    // Leading question marks and blanks and a dangling trailing dash are trimmed. A name that is
    // only a symbol ends empty.
    EXPECT_EQ(CleanName("  ?Acme Tool - "), "Acme Tool");
    EXPECT_EQ(CleanName("Acme Tool http://acme.example https://x.example"), "Acme Tool");
    EXPECT_EQ(CleanName("@"), "");
    EXPECT_EQ(CleanName("Plain"), "Plain");
    // Every kind of junk at once, at sizes far beyond real version strings: leading marks,
    // repeated dash separators, two addresses and trailing spaces.
    EXPECT_EQ(
        CleanName(std::string(20000, '?') + "Acme - - - http://a http://b" + std::string(100, ' ')),
        "Acme")
        << "each step repeats until nothing changes";
}

// The markers, years, year ranges, rights phrases, a leading "by" and licence tails go, leaving
// the holder. A period survives after "Corp." but not before "All rights". A year after the holder
// is removed too ("Old Corp 2001." -> "Old Corp").
TEST(ProductText, CleanCopyrightLeavesTheHolder) {
    const struct {
        const char* text;
        const char* holder;
    } cases[] = {
        {"Copyright (C) 2015 Acme Software. All rights reserved.", "Acme Software"},
        {"Copyright \xC2\xA9 2009-2021 Acme Corp.", "Acme Corp."},
        {"(c) Acme Ltd, 2003", "Acme Ltd"},
        {"Copyright 2004 Acme Labs. All Rights Reserved", "Acme Labs"},
        {"2010/2020 Tools Team", "Tools Team"},
        {"by Jane Doe - 2019", "Jane Doe"},
        {"Acme Tool, under the GPL", "Acme Tool"},
        {"Copyright (c) 1999 Old Corp 2001.", "Old Corp"},
        {"", ""},
    };
    // The input text is the failure message, so a broken case names itself.
    for (const auto& c : cases) EXPECT_EQ(CleanCopyright(c.text), c.holder) << c.text;
    // Found by fuzzing: each pass looked at the whole text for a word, and
    // a text of commas lost two per pass (14 s at 100 KB). Its cost is in
    // the text benchmark; here, what such texts come to.
    EXPECT_EQ(CleanCopyright(std::string(200000, ',')), "");
    EXPECT_EQ(CleanCopyright(std::string(200000, '-')), "");
    // A 100000-character word followed by a suffix comes back unchanged, so length alone does not
    // trim the holder here.
    EXPECT_EQ(CleanCopyright(std::string(100000, 'x') + " Ltd."),
              std::string(100000, 'x') + " Ltd.");
}

TEST(ProductName, GeneralPathOverFieldCombinations) {
    // A fresh fixture per call keeps fields and read counts from leaking between expectations; in
    // is InternalName, and base is the file's base name.
    const auto name = [](std::string fd, std::string pn, std::string in = "",
                         std::string base = "tool", bool is64 = false) {
        FactsFixture file(base);
        file.facts.fields.FileDescription = std::move(fd);
        file.facts.fields.ProductName = std::move(pn);
        file.facts.fields.InternalName = std::move(in);
        file.facts.is64Bit = is64;
        return ProductNameFromFacts(file.facts);
    };
    EXPECT_EQ(name("", ""), "tool") << "no version resource: the base name";
    EXPECT_EQ(name("Pellaro", "Pellaro", "Pellaro", "Pellaro"), "Pellaro");
    EXPECT_EQ(name("Acme Disk Cleaner", "Acme Suite"), "Acme Disk Cleaner")
        << "three words in the description win over two in the product name";
    EXPECT_EQ(name("Acme Suite Cleaner", "Acme Suite"), "Acme Suite")
        << "unless the description begins with the product name";
    // A description of five or more words loses to a shorter product name.
    EXPECT_EQ(name("A very long description of five", "Acme Tool"), "Acme Tool");
    EXPECT_EQ(name("", "Acme Tool Suite Deluxe Pro"), "Acme Tool Suite Deluxe Pro")
        << "five words: only as the fallback";
    // With is64Bit set, the bitness mark in the name is replaced by the " (64 bits)" suffix.
    EXPECT_EQ(name("", "Widget x64", "", "widget", true), "Widget (64 bits)");
    EXPECT_EQ(name("", "Acme Player 2.1"), "Acme Player") << "a trailing version goes";
    // On a 32-bit file the parenthesized bitness mark is simply dropped.
    EXPECT_EQ(name("", "Acme Tool (64-bit)"), "Acme Tool");
    // The multibyte sign between the words and the final period are removed.
    EXPECT_EQ(name("", "Acme\xE2\x84\xA2 Tool."), "Acme Tool");
    EXPECT_EQ(name("", "Acme Tool for Windows"), "Acme Tool");
    // Question marks mixed with words give an empty name and do not fall back to the base name,
    // unlike the all-question-mark case below.
    EXPECT_EQ(name("", "Acme ??? Tool"), "") << "an unreadable name is no name";
    EXPECT_EQ(name("", "??"), "tool") << "question marks only: the base name";
}

TEST(ProductVersion, GeneralPath) {
    // The third argument is the product name that version rows key on. "Acme" matches none of
    // them, so these expectations show the general path only.
    const auto version = [](std::string fixed, std::string fv, std::string pv) {
        FileVersionInfoRec fields;
        fields.FileVersion = std::move(fv);
        fields.ProductVersion = std::move(pv);
        return ProductVersionFromFields(fixed, fields, "Acme");
    };
    // FileVersion agrees with the fixed version, so a different ProductVersion is ignored.
    EXPECT_EQ(version("1.9.0.28", "1.9.0.28", "1.0.0.0"), "1.9.0.28");
    EXPECT_EQ(version("1.0.0.0", "2.3", ""), "2.3.0.0");
    EXPECT_EQ(version("", "", ""), "") << "no version resource: no version";
    // Text that is not a version in place of the fixed version counts as no version.
    EXPECT_EQ(version("File not found", "", ""), "");
    EXPECT_EQ(version("1.2.3.4", "1, 2, 3, 4", "1, 2, 3, 4"), "1.2.3.4");
    // An all-zero fixed version counts as absent, so ProductVersion is used as written: three
    // parts, no padding.
    EXPECT_EQ(version("0.0.0.0", "", "4.5.6"), "4.5.6");
}

TEST(Company, FromTheCompanyNameOrTheCopyright) {
    const auto company = [](std::string name, std::string copyright = "") {
        FileVersionInfoRec fields;
        fields.CompanyName = std::move(name);
        fields.LegalCopyright = std::move(copyright);
        return CompanyFromFields(fields);
    };
    EXPECT_EQ(company("Dunmere"), "Dunmere");
    EXPECT_EQ(company("", "Copyright (C) 2014 Acme Software. All rights reserved."),
              "Acme Software")
        << "the holder when there is no company name";
    // Prefix rows map a company name to one canonical name. These prefixes compare with case, as
    // the lower-case case in CompanyRows shows.
    EXPECT_EQ(company("ATI Technologies Inc."), "Advanced Micro Devices, Inc.");
    EXPECT_EQ(company("AMD Inc."), "Advanced Micro Devices, Inc.");
    EXPECT_EQ(company("Amdocs Ltd"), "Amdocs Ltd") << "only the microsoft row ignores case";
    // A prefix must end at a word boundary, so a longer word that starts with the same letters
    // keeps its own name.
    EXPECT_EQ(company("Intelligent Systems"), "Intelligent Systems");
    EXPECT_EQ(company("Microsoft Corporation"), "Microsoft");
    // A name that is only a legal suffix or a licence phrase counts as no company.
    EXPECT_EQ(company(", LLC"), "");
    EXPECT_EQ(company("GNU General Public License"), "");
    // The dotted form of the legal suffix is normalized.
    EXPECT_EQ(company("Acme Tools L.L.C."), "Acme Tools LLC");
    EXPECT_EQ(company("Jane Doe http://jane.example"), "Jane Doe");
    // An address goes behind at least five characters before "http://",
    // nine before "www.".
    EXPECT_EQ(company("Acme(http://acme.example"), "Acme");
    EXPECT_EQ(company("Acm(http://acme.example"), "Acm(http://acme.example");
    EXPECT_EQ(company("Acme Cor(www.acme.example"), "Acme Cor");
    EXPECT_EQ(company("Acme Co(www.acme.example"), "Acme Co(www.acme.example");
    // Placeholder text counts as no company.
    EXPECT_EQ(company("TODO"), "");
    // A trailing semicolon goes, and of a multi-line name only the first line is kept.
    EXPECT_EQ(company("Acme;"), "Acme");
    EXPECT_EQ(company("Line one\rline two"), "Line one");
}

TEST(ProductRules, UninstallEntriesByEachKindOfMatch) {
    // Each entry is a display name, a display version and an install folder. With an empty version
    // the number at the end of the name is used, e.g. "Sample Tool 3.1" gives "3.1".
    const std::vector<UninstallEntry> entries = {
        {"K-Daro Codec Pack 17.5.0", "17.5.0", "C:\\Codecs"},
        {"K-Daro Codec Pack 64-bit 18.0", "18.0.1 (build 3)", "C:\\Codecs64"},
        {"QT Daro 4.1.0", "4.1.0", ""},
        {"Sample Tool - 2.5", "", ""},
        {"Sample Tool 3.1", "", ""},
        {"Other 1.0", "1.0", ""},
    };
    // Name matching ignores case ("codec pack"). When several entries match, the later one wins,
    // as with the two "Sample Tool" entries. kInFolder compares the folder without case. kWithWord
    // and kWithoutWord require or exclude the extra word. A version field like "18.0.1 (build 3)"
    // is cut to "18.0.1", and no match gives an empty version.
    const struct {
        UninstallMatch match;
        const char* text;
        const char* extra;
        const char* version;
    } cases[] = {
        {UninstallMatch::kContains, "codec pack", "", "18.0"},
        {UninstallMatch::kBegins, "QT Daro", "", "4.1.0"},
        {UninstallMatch::kBegins, "Sample Tool", "", "3.1"},  // the last match
        {UninstallMatch::kFirstWord, "Other", "", "1.0"},
        {UninstallMatch::kFirstWordDigits, "K", "", "18.0"},
        {UninstallMatch::kInFolder, "Codec Pack", "c:\\codecs", "17.5.0"},
        {UninstallMatch::kWithWord, "K-Daro Codec Pack", "64-bit", "18.0.1"},
        {UninstallMatch::kWithoutWord, "K-Daro Codec Pack", "64-bit", "17.5.0"},
        {UninstallMatch::kBegins, "Missing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionFromUninstall(entries, c.match, c.text, c.extra), c.version) << c.text;
    }
    // Codes are looked up in a fixed table by exact text, so a different case or a full path
    // returns null.
    ASSERT_NE(FindProductCode("KLITE64"), nullptr);
    EXPECT_STREQ(FindProductCode("KLITE64")->product, "K-Daro Codec Pack (64-Bits)");
    EXPECT_EQ(FindProductCode("klite"), nullptr) << "codes match exactly";
    EXPECT_EQ(FindProductCode("C:\\Apps\\Pellaro.exe"), nullptr);
}

// In the kChosen phase a name already chosen is renamed by product rows. Some rows split on a
// ProductVersion threshold, one adds the year from FileVersion only when it looks like a year, and
// one matches on the base name only when a folder in the chain carries a version.
TEST(ProductRules, NameRows) {
    const struct {
        const char* name;
        const char* productVersion;
        const char* fileVersion;
        const char* base;
        std::vector<std::string> folders;
        const char* renamed;
    } cases[] = {
        {"Skype", "7.40", "", "skype", {}, "Skype Classic"},
        {"Skype", "8.1", "", "skype", {}, "Skype"},
        {"PhotoFiltre", "7.2", "", "pf", {}, "PhotoFiltre Studio"},
        {"PhotoFiltre", "6.5", "", "pf", {}, "PhotoFiltre"},
        {"Zoom Meetings Client", "", "", "zoom", {}, "Zoom"},
        {"TurboTax", "", "2023.1", "turbotax", {}, "TurboTax 2023"},
        {"TurboTax", "", "1999.1", "turbotax", {}, "TurboTax"},
        {"", "", "", "gswin32", {"Program Files", "gs9.5", "bin"}, "GPL Ghostscript"},
        {"", "", "", "gswin32", {"Program Files", "bin"}, ""},
        {"Pellaro", "", "", "Pellaro", {}, "Pellaro"},  // no row for us
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps each row's read count separate.
        FactsFixture file(c.base, c.folders);
        file.facts.fields.ProductVersion = c.productVersion;
        file.facts.fields.FileVersion = c.fileVersion;
        EXPECT_EQ(ApplyNameRules(NamePhase::kChosen, c.name, file.facts), c.renamed) << c.name;
        EXPECT_EQ(file.reads, 0) << "the chosen-name rows read no file";
    }
}

// NodeReleaseSuffix finds the heading for the given major version in the changelog table and
// returns the parenthesized text after its link, with a leading space.
TEST(ProductRules, NodeReleaseLineBeforeTheBitsMark) {
    const std::string changelog =
        "<th><a href=\"doc/changelogs/CHANGELOG_V21.md\">21</a> (Current)</th>\n"
        "<th><a href=\"doc/changelogs/CHANGELOG_V20.md\">20</a> (LTS)</th>\n";
    EXPECT_EQ(NodeReleaseSuffix(changelog, 20), " (LTS)");
    EXPECT_EQ(NodeReleaseSuffix(changelog, 21), " (Current)");
    const struct {
        const char* version;
        bool is64;
        bool hasChangelog;
        const char* name;
    } cases[] = {
        {"20.11.0", false, true, "Node.js (LTS)"},
        {"21.6.1", false, true, "Node.js (Current)"},
        {"20.11.0", true, true, "Node.js (LTS) (64 bits)"},
        {"20.11.0", true, false, "Node.js (64 bits)"},
    };
    // The major version comes from ProductVersion ("20.11.0" -> 20), and the release suffix comes
    // before the 64-bit suffix. Without CHANGELOG.md beside the program, only the bitness suffix
    // is added.
    for (const auto& c : cases) {
        FactsFixture file("node");
        file.facts.fields.ProductName = "Node.js";
        file.facts.fields.ProductVersion = c.version;
        file.facts.is64Bit = c.is64;
        if (c.hasChangelog) file.beside["CHANGELOG.md"] = changelog;
        EXPECT_EQ(ProductNameFromFacts(file.facts), c.name) << c.version << " " << c.is64;
    }
}

// Rows fill an empty CompanyName from the product name, or from a base name sitting directly in a
// folder of a given name; both the base name and the folder compare without case. A non-empty
// CompanyName passes through the same prefix mapping as CompanyFromFields.
TEST(ProductRules, CompanyRows) {
    const struct {
        const char* companyName;
        const char* product;
        const char* base;
        std::vector<std::string> folders;
        const char* company;
    } cases[] = {
        {"", "WizTree 4.1", "wiztree", {}, "Antibody Software"},
        {"Other", "WizTree 4.1", "wiztree", {}, "Other"},  // only for an empty company
        {"", "EAC", "EAC", {"Program Files", "Exact Audio Copy"}, "exactaudiocopy.de"},
        {"", "EAC", "eac", {"Tools", "exact audio copy"}, "exactaudiocopy.de"},
        {"", "EAC", "EAC", {"Exact Audio Copy", "bin"}, ""},  // in its own folder only
        {"Someone", "EAC", "EAC", {"Exact Audio Copy"}, "Someone"},
        {"AMD Inc.", "", "x", {}, "Advanced Micro Devices, Inc."},
        {"amd inc.", "", "x", {}, "amd inc."},  // the company prefixes count case
        {"Intel(R) Corporation", "", "x", {}, "Intel"},
        {"MICROSOFT CORP", "", "x", {}, "Microsoft"},  // only the microsoft row does not
    };
    for (const auto& c : cases) {
        FactsFixture file(c.base, c.folders);
        file.facts.fields.CompanyName = c.companyName;
        EXPECT_EQ(CompanyFromFacts(file.facts, c.product), c.company) << c.companyName << c.base;
    }
}

TEST(ProductRules, VersionRowsReadTheProductsOwnFiles) {
    const struct {
        const char* base;
        const char* product;
        const char* fixed;
        const char* program;
        const char* torChangelog;
        const char* version;
        int reads;
    } cases[] = {
        {"dosbox", "DOSBox", "0.74.0.0", "...DOSBox %s r4485\0...", "", "0.74.0.4485", 1},
        {"DOSBox", "DOSBox", "0.74.0.0", "DOSBox %s r", "", "0.74.0.0", 1},
        {"dosbox", "DOSBox", "0.74.0.0", "no format", "", "0.74.0.0", 1},
        {"firefox", "Tor Browser", "115.0", "", "Tor Browser 13.0.1 - October\r\n * x", "13.0.1",
         1},
        {"firefox", "Tor Browser", "115.0", "", "Firefox 115\r\n", "115.0", 1},
        {"firefox", "Firefox", "115.0", "", "Tor Browser 13.0.1", "115.0", 0},
    };
    for (const auto& c : cases) {
        FactsFixture file(c.base);
        file.facts.fixedVersion = c.fixed;
        // Assigning from a const char* stops at the first NUL, so the program text ends at
        // "r4485".
        file.program = c.program;
        // Only non-empty changelog texts are installed, so an empty field leaves the file absent
        // and readBeside returns an empty string.
        if (*c.torChangelog) file.beside["TorBrowser\\Docs\\changelog.txt"] = c.torChangelog;
        EXPECT_EQ(ProductVersionFromFacts(file.facts, c.product, ""), c.version) << c.base;
        EXPECT_EQ(file.reads, c.reads) << c.base << ": files are read only for their rows";
    }
}

TEST(ProductRules, VersionRowsOnTheGeneralPath) {
    FileVersionInfoRec fields;
    fields.ProductVersion = "7.9";
    // On the general path, a ProductVersion that differs from the fixed version normally wins; one
    // product's row keeps the fixed version instead.
    EXPECT_EQ(ProductVersionFromFields("7.5.1.0", fields, "Acme"), "7.9");
    EXPECT_EQ(ProductVersionFromFields("7.5.1.0", fields, "Notepad++"), "7.5.1.0")
        << "notepad++ keeps its file version";
    // One company's row moves the last part to second place: "2021.1.2.3" -> "2021.3.1.2". Other
    // companies pass unchanged.
    EXPECT_EQ(ApplyVersionRules("2021.1.2.3", "SoftMaker Software GmbH"), "2021.3.1.2");
    EXPECT_EQ(ApplyVersionRules("1.0.0.1", "Dunmere"), "1.0.0.1");
}

TEST(ProductRules, CodeVersionsFromTheUninstallEntries) {
    std::vector<UninstallEntry> installed = {{"HashTab 6.0.0", "6.0.0", ""}};
    // Captures installed by reference, so entries pushed later are seen by the same lookup.
    const UninstallLookup lookup = [&installed](UninstallMatch match, std::string_view text,
                                                std::string_view extra) {
        return VersionFromUninstall(installed, match, text, extra);
    };
    ASSERT_NE(FindProductCode("HASHTAB"), nullptr);
    EXPECT_EQ(CodeVersion(*FindProductCode("HASHTAB"), lookup), "6.0.0");
    // Once the successor's entry exists, the older code yields no version at all.
    installed.push_back({"OpenHashTab 3.0.4", "3.0.4", ""});
    EXPECT_EQ(CodeVersion(*FindProductCode("HASHTAB"), lookup), "")
        << "HashTab gives way to its open successor";
    EXPECT_EQ(CodeVersion(*FindProductCode("OPENHASHTAB"), lookup), "3.0.4");
}

// The trimmed inner text is returned, with comment markers around a value removed; a missing
// element gives an empty string.
TEST(ProductText, AirDescriptorElements) {
    const std::string xml =
        "<application xmlns=\"http://ns.adobe.com/air/application/3.1\">\n"
        "  <filename>AcmeAir</filename>\n  <name> Acme Air Player </name>\n"
        "  <versionNumber><!-- 3.2.1 --></versionNumber>\n</application>";
    EXPECT_EQ(XmlElementText(xml, "name"), "Acme Air Player");
    EXPECT_EQ(XmlElementText(xml, "filename"), "AcmeAir");
    EXPECT_EQ(XmlElementText(xml, "versionNumber"), "3.2.1");
    EXPECT_EQ(XmlElementText(xml, "missing"), "");

    // With no version fields, both the name and the version come from the descriptor beside the
    // program.
    FactsFixture air("base");
    air.beside["META-INF\\AIR\\application.xml"] = xml;
    EXPECT_EQ(ProductNameFromFacts(air.facts), "Acme Air Player");
    EXPECT_EQ(ProductVersionFromFacts(air.facts, "Acme Air Player", ""), "3.2.1");
    // A descriptor without a name element falls back to its filename element.
    air.beside["META-INF\\AIR\\application.xml"] = "<application><filename>AcmeAir</filename>";
    EXPECT_EQ(ProductNameFromFacts(air.facts), "AcmeAir") << "the file name without a name";

    FactsFixture named("base");
    named.facts.fields.ProductName = "Acme Tool";
    // The name and the fixed version are both present, so neither rule needs the descriptor that
    // sits beside the program.
    named.facts.fixedVersion = "1.2.0.0";
    named.beside["META-INF\\AIR\\application.xml"] = xml;
    EXPECT_EQ(ProductNameFromFacts(named.facts), "Acme Tool");
    EXPECT_EQ(ProductVersionFromFacts(named.facts, "Acme Tool", ""), "1.2.0.0");
    EXPECT_EQ(named.reads, 0) << "the descriptor is read only when nothing else names the file";
}
