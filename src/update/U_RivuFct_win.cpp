/*
 * Identifies a program file on Windows. Its path is first moved to the native system folder under
 * WOW64. Its PE header, version-resource strings and fixed version are then gathered into
 * ProductFacts, which the rules of U_RivuFct turn into product, company and version. Each public
 * Get function first tries FindProductCode, whose rows answer without reading the file. Versions
 * can also come from the registry's uninstall entries. Files beside the program and the program's
 * own bytes are read only when a row calls the closures stored in the facts.
 */
#include "update/U_RivuFct_win.h"

#include "update/U_Version.h"
#include "win32/FileIo.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/Handles.h"
#include "win32/Registry.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// What identification reads from files of other programs is bounded: a
// text beside the program, and the program itself when a row searches it.
constexpr size_t kTextReadLimit = 1 << 20;
constexpr size_t kProgramReadLimit = 32 << 20;

// Scans every start position and splices `by` over the first match found through SameTextAscii;
// with no match, the text comes back unchanged. Example: "C:\Windows\System32\a.dll" with
// "\system32\" gives "C:\Windows\sysnative\a.dll".
std::string ReplaceFirstIgnoringCase(const std::string& text, const std::string& part,
                                     const std::string& by) {
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (SameTextAscii(std::string_view(text).substr(i, part.size()), part)) {
            return text.substr(0, i) + by + text.substr(i + part.size());
        }
    }
    return text;
}

}  // namespace

std::string NativeSystemPath(const std::string& path) {
    // Only a WOW64 process rewrites the path, and only for paths under the system folder; every
    // other path is returned as given.
    if (!IsWow64() || !StartsStr(path, SystemFolder())) return path;
    return ReplaceFirstIgnoringCase(path, "\\system32\\", "\\sysnative\\");
}

// Reads at most the first 4096 bytes and checks the MZ signature, the PE offset stored at 0x3C,
// and "PE\0\0" there. It then reads the optional header's magic 24 bytes after that offset, where
// 0x20B marks PE32+.
bool IsPE64(const std::string& path, bool& is64Bit) {
    // Cleared first, so it stays false whenever the function returns false.
    is64Bit = false;
    FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    unsigned char header[4096] = {};
    DWORD got = 0;
    if (!ReadFile(file.get(), header, sizeof header, &got, nullptr) || got < 0x40) return false;
    if (header[0] != 'M' || header[1] != 'Z') return false;
    uint32_t peOffset = 0;
    std::memcpy(&peOffset, header + 0x3C, sizeof peOffset);
    // The magic's two bytes end 26 bytes past the PE offset, so the offset must leave that much
    // inside what was read; with 4096 bytes read, 4070 is the highest accepted.
    if (peOffset > got - 26) return false;
    if (std::memcmp(header + peOffset, "PE\0\0", 4) != 0) return false;
    uint16_t magic = 0;
    std::memcpy(&magic, header + peOffset + 24, sizeof magic);
    is64Bit = magic == 0x20B;
    return true;
}

// Fields the resource lacks stay empty, and a file without a version resource yields an all-empty
// record.
FileVersionInfoRec ReadVersionInfo(const std::string& path) {
    FileVersionInfoRec fields;
    const std::wstring file = Widen(path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0) return fields;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return fields;
    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT length = 0;
    wchar_t prefix[64] = L"";
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translations), &length) &&
        length >= sizeof(Translation)) {
        // Only the first translation is used: language 0x0409 with code page 0x04B0 gives the
        // prefix \StringFileInfo\040904B0\. Without a translation, the prefix stays empty.
        std::swprintf(prefix, 64, L"\\StringFileInfo\\%04X%04X\\", translations[0].language,
                      translations[0].codePage);
    }
    const struct {
        const wchar_t* key;
        std::string* field;
    } keys[] = {{L"FileDescription", &fields.FileDescription},
                {L"CompanyName", &fields.CompanyName},
                {L"FileVersion", &fields.FileVersion},
                {L"InternalName", &fields.InternalName},
                {L"LegalCopyRight", &fields.LegalCopyright},
                {L"OriginalFileName", &fields.OriginalFilename},
                {L"ProductName", &fields.ProductName},
                {L"ProductVersion", &fields.ProductVersion}};
    for (const auto& key : keys) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (VerQueryValueW(block.data(), (std::wstring(prefix) + key.key).c_str(),
                           reinterpret_cast<void**>(&value), &chars) &&
            value) {
            *key.field = Narrow(std::wstring_view(value, wcsnlen(value, chars)));
        }
    }
    fields.FileVersion = ReplaceText(fields.FileVersion, ", ", ".");
    fields.ProductVersion = ReplaceText(fields.ProductVersion, ", ", ".");
    return fields;
}

std::vector<UninstallEntry> ReadUninstallEntries(HKEY root, bool wow6432Node) {
    std::vector<UninstallEntry> entries;
    const auto text = [](HKEY entry, const wchar_t* name) {
        std::string value;
        ReadStringValue(entry, name, value, true);
        return value;
    };
    ForEachUninstallEntry(root, wow6432Node, [&](const std::wstring&, HKEY entry) {
        UninstallEntry record{text(entry, L"DisplayName"), text(entry, L"DisplayVersion"),
                              text(entry, L"InstallLocation")};
        if (!record.displayName.empty()) entries.push_back(std::move(record));
    });
    return entries;
}

std::string FindUninstallVersion(UninstallMatch match, const std::string& text,
                                 const std::string& extra) {
    // Under WOW64 the wow6432Node view is searched as well. Its answer replaces the first only
    // when it parses as strictly newer, so an equal answer keeps the first.
    const auto search = [&](HKEY root) {
        std::string version =
            VersionFromUninstall(ReadUninstallEntries(root, false), match, text, extra);
        if (IsWow64()) {
            const std::string other =
                VersionFromUninstall(ReadUninstallEntries(root, true), match, text, extra);
            if (TRivuVersion::CreateFromText(other).IsNewerThan(
                    TRivuVersion::CreateFromText(version))) {
                version = other;
            }
        }
        return version;
    };
    std::string version = search(HKEY_LOCAL_MACHINE);
    // HKEY_CURRENT_USER is tried only when the machine gives nothing and the match is kInFolder.
    if (version.empty() && match == UninstallMatch::kInFolder) version = search(HKEY_CURRENT_USER);
    return version;
}

namespace {

std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> folders;
    const std::string folder = FolderOf(path);
    for (int i = 0; i < FieldCount(folder, "\\"); ++i) {
        const std::string name = GetField(folder, i, "\\");
        if (!name.empty()) folders.push_back(name);
    }
    return folders;
}

// What the rows may ask of a file; the files beside it and the program's
// bytes are read only when a row asks.
ProductFacts ReadProductFacts(const std::string& path) {
    // Every later read uses the native path, so a 32-bit process sees the 64-bit system files.
    const std::string file = NativeSystemPath(path);
    ProductFacts facts;
    facts.baseName = FileNameWithoutExt(file);
    facts.folders = FolderNames(file);
    // The result is not used; on failure is64Bit is simply false.
    IsPE64(file, facts.is64Bit);
    facts.fields = ReadVersionInfo(file);
    facts.fixedVersion = FileVersionText(file);
    // FileVersionText reports a missing fixed version as this text, while the general path expects
    // "" instead.
    if (facts.fixedVersion == "File not found") facts.fixedVersion.clear();
    // Both closures capture the folder and the path by value, so they stay usable after this
    // function returns.
    facts.readBeside = [folder = FolderOf(file)](std::string_view relative) {
        std::string text;
        ReadTextFile(folder + std::string(relative), text, kTextReadLimit);
        return text;
    };
    facts.readProgram = [file] {
        std::string bytes;
        ReadFileBytes(file, bytes, kProgramReadLimit);
        return bytes;
    };
    return facts;
}

std::string SearchUninstallEntries(UninstallMatch match, std::string_view text,
                                   std::string_view extra) {
    return FindUninstallVersion(match, std::string(text), std::string(extra));
}

TDisplayedFileInfo DisplayedInfo(const ProductFacts& facts) {
    TDisplayedFileInfo info;
    info.Product = ProductNameFromFacts(facts);
    info.Company = CompanyFromFacts(facts, info.Product);
    // The company is worked out before this fallback, so it sees the empty product; the base name
    // stands in only when a company was found.
    if (info.Product.empty() && !info.Company.empty()) info.Product = facts.baseName;
    return info;
}

}  // namespace

std::string GetProductName(const std::string& path) {
    // A product code answers from its row, and no file is read.
    if (const ProductCode* code = FindProductCode(path)) return code->product;
    return ProductNameFromFacts(ReadProductFacts(path));
}

std::string GetCompanyName(const std::string& path, const std::string& productName) {
    if (const ProductCode* code = FindProductCode(path)) return code->company;
    const ProductFacts facts = ReadProductFacts(path);
    // When no product name is given, it comes from the same facts rather than from a second read.
    return CompanyFromFacts(facts, productName.empty() ? ProductNameFromFacts(facts) : productName);
}

TDisplayedFileInfo GetDisplayedFileInfo(const std::string& path) {
    if (const ProductCode* code = FindProductCode(path)) return {code->product, code->company};
    return DisplayedInfo(ReadProductFacts(path));
}

std::string GetProductVersion(const std::string& path, const std::string& productName,
                              const std::string& company) {
    if (const ProductCode* code = FindProductCode(path)) {
        return CodeVersion(*code, SearchUninstallEntries);
    }
    const ProductFacts facts = ReadProductFacts(path);
    // A given product name comes with the company as given, even when that is empty.
    const TDisplayedFileInfo info =
        productName.empty() ? DisplayedInfo(facts) : TDisplayedFileInfo{productName, company};
    return ProductVersionFromFacts(facts, info.Product, info.Company);
}

}  // namespace pellaro
