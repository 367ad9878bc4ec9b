// Product identification on plain values: the text cleaners, and the
// general path from a file's version-resource strings to its product name
// and version. Reading the file is the Win32 layer's part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellaro {

// The strings of a version resource, each possibly empty.
struct FileVersionInfoRec {
    std::string FileDescription;
    std::string CompanyName;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
};

// Leading digits, dots, commas (as dots) and blanks (dropped).
std::string NumericPrefix(std::string_view text);
// Every character a digit or a dot; true for empty text.
bool IsDigitsAndDots(std::string_view text);
// Trailing addresses, blanks, a leading "?", a trailing " -" and a lone "@"
// go, until nothing changes.
std::string CleanName(std::string_view text);
// A copyright text reduced to the holder's name.
std::string CleanCopyright(std::string_view text);

struct ProductFacts;

// The product name: the general path, with the product rows at their
// phases, and " (64 bits)" for a 64-bit image.
std::string ProductNameFromFacts(const ProductFacts& facts);

// The text of an XML element (the first one of the name), trimmed, with a
// comment marker around it removed; empty when there is none.
std::string XmlElementText(std::string_view xml, std::string_view element);
// The company: CompanyName, or the holder named by LegalCopyright, through
// the company rows and the general clean-up.
std::string CompanyFromFields(const FileVersionInfoRec& fields, const std::string& product = {});
std::string ApplyCompanyRules(std::string_view text, const std::string& product = {});
// The company of a file: a row for a program that names none, else the
// fields' company.
std::string CompanyFromFacts(const ProductFacts& facts, const std::string& product);

// The general path of the version: from the fixed file version ("" when the
// file has none) and the fields.
std::string ProductVersionFromFields(const std::string& fixedVersion,
                                     const FileVersionInfoRec& fields,
                                     const std::string& productName,
                                     const std::string& company = {});
// The version of a file: a row that reads the product's own files, else the
// general path; a file without a fixed version may be an AIR application.
std::string ProductVersionFromFacts(const ProductFacts& facts, const std::string& productName,
                                    const std::string& company);

}  // namespace pellaro
