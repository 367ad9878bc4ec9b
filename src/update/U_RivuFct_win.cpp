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

constexpr int kFolderSystem = 0x25;  // CSIDL_SYSTEM

// What identification reads from files of other programs is bounded: a
// text beside the program, and the program itself when a row searches it.
constexpr size_t kTextReadLimit = 1 << 20;
constexpr size_t kProgramReadLimit = 32 << 20;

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
    if (!IsWow64() || !StartsStr(path, GetSpecialFolderPath(kFolderSystem))) return path;
    return ReplaceFirstIgnoringCase(path, "\\system32\\", "\\sysnative\\");
}

bool IsPE64(const std::string& path, bool& is64Bit) {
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
    if (peOffset > got - 26) return false;
    if (std::memcmp(header + peOffset, "PE\0\0", 4) != 0) return false;
    uint16_t magic = 0;
    std::memcpy(&magic, header + peOffset + 24, sizeof magic);
    is64Bit = magic == 0x20B;
    return true;
}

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

}  // namespace

// An element of the AIR application descriptor beside the file ("name",
// else "filename", for the name).
static std::string AirDescriptor(const std::string& file, const char* element) {
    std::string xml;
    if (!ReadTextFile(FolderOf(file) + "META-INF\\AIR\\application.xml", xml, kTextReadLimit))
        return {};
    std::string text = XmlElementText(xml, element);
    if (text.empty() && std::string_view(element) == "name") text = XmlElementText(xml, "filename");
    return text;
}

std::string GetProductName(const std::string& path) {
    if (const ProductCode* code = FindProductCode(path)) return code->product;
    const std::string file = NativeSystemPath(path);
    bool is64Bit = false;
    IsPE64(file, is64Bit);
    const FileVersionInfoRec fields = ReadVersionInfo(file);
    std::string name =
        ProductNameFromFields(fields, FileNameWithoutExt(file), is64Bit, FolderNames(file),
                              [&file] { return AirDescriptor(file, "name"); });
    // The release line goes before the " (64 bits)" the general path adds.
    const std::string bits = is64Bit ? " (64 bits)" : "";
    if (SameTextAscii(StripSuffix(name, bits), "Node.js")) {
        std::string changelog;
        if (ReadTextFile(FolderOf(file) + "CHANGELOG.md", changelog, kTextReadLimit)) {
            name = StripSuffix(name, bits) +
                   NodeReleaseSuffix(
                       changelog,
                       TRivuVersion::CreateFromText(NumericPrefix(fields.ProductVersion)).Major) +
                   bits;
        }
    }
    return name;
}

std::string GetCompanyName(const std::string& path, const std::string& productName) {
    if (const ProductCode* code = FindProductCode(path)) return code->company;
    const std::string file = NativeSystemPath(path);
    const FileVersionInfoRec fields = ReadVersionInfo(file);
    // Exact Audio Copy names no company; its project's web domain stands in.
    const std::vector<std::string> folders = FolderNames(file);
    if (fields.CompanyName.empty() && SameTextAscii(FileNameWithoutExt(file), "EAC") &&
        !folders.empty() && SameTextAscii(folders.back(), "Exact Audio Copy")) {
        return "exactaudiocopy.de";
    }
    return CompanyFromFields(fields, productName.empty() ? GetProductName(path) : productName);
}

TDisplayedFileInfo GetDisplayedFileInfo(const std::string& path) {
    TDisplayedFileInfo info;
    info.Product = GetProductName(path);
    info.Company = GetCompanyName(path, info.Product);
    if (info.Product.empty() && !info.Company.empty()) info.Product = FileNameWithoutExt(path);
    return info;
}

namespace {

std::string FirstLine(const std::string& path) {
    std::string text;
    if (!ReadTextFile(path, text, kTextReadLimit)) return {};
    return text.substr(0, text.find_first_of("\r\n"));
}

// The rows that read a file of the product, in order: each may give the
// answer at once (true).
bool FileVersionRules(const std::string& path, const std::string& product, std::string& version) {
    const std::string folder = FolderOf(path);
    if (SameTextAscii(FileNameWithoutExt(path), "dosbox")) {
        // The build number stands after the version's format in the file.
        std::string bytes;
        ReadFileBytes(path, bytes, kProgramReadLimit);
        const size_t at = bytes.find("DOSBox %s r");
        if (at != std::string::npos) {
            size_t end = at + 11;
            while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
            TRivuVersion parsed = TRivuVersion::CreateFromText(FileVersionText(path));
            parsed.Build = ToIntDef(bytes.substr(at + 11, end - at - 11), parsed.Build);
            version = parsed.AsText();
            return true;
        }
    }
    if (StartsText(product, "Tor Browser")) {
        const std::string line = FirstLine(folder + "TorBrowser\\Docs\\changelog.txt");
        if (StartsText(line, "Tor Browser ")) {
            version = NumericPrefix(line.substr(12));
            return true;
        }
    }
    return false;
}

}  // namespace

std::string GetProductVersion(const std::string& path, const std::string& productName,
                              const std::string& company) {
    if (const ProductCode* code = FindProductCode(path)) {
        // HashTab gives way to its open successor when that is installed.
        if (std::string_view(code->code) == "HASHTAB" &&
            !FindUninstallVersion(UninstallMatch::kBegins, "OpenHashTab").empty()) {
            return {};
        }
        return FindUninstallVersion(code->match, code->nameText, code->extra);
    }
    const std::string file = NativeSystemPath(path);
    TDisplayedFileInfo info{productName, company};
    if (productName.empty()) info = GetDisplayedFileInfo(path);
    const std::string& name = info.Product;
    std::string early;
    if (WideFileExists(file) && FileVersionRules(file, name, early)) return early;
    std::string fixed = FileVersionText(file);
    if (fixed == "File not found") fixed.clear();
    // A file without a version resource may be an AIR application.
    if (fixed.empty()) {
        const std::string air = AirDescriptor(file, "versionNumber");
        if (!air.empty()) return air;
    }
    return ProductVersionFromFields(fixed, ReadVersionInfo(file), name, info.Company);
}

}  // namespace pellaro
