#include "update/U_RivuFct_win.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils.h"
#include "app/U_ZaltUtils_win.h"
#include "win32/Handles.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

constexpr int kFolderSystem = 0x25;  // CSIDL_SYSTEM

std::string ReplaceFirstIgnoringCase(const std::string& text, const std::string& part,
                                     const std::string& by) {
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (SameTextAscii(std::string_view(text).substr(i, part.size()), part)) {
            return text.substr(0, i) + by + text.substr(i + part.size());
        }
    }
    return text;
}

std::string CommasToDots(std::string text) {
    for (size_t at; (at = text.find(", ")) != std::string::npos;) text.replace(at, 2, ".");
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
    fields.FileVersion = CommasToDots(fields.FileVersion);
    fields.ProductVersion = CommasToDots(fields.ProductVersion);
    return fields;
}

std::string GetProductName(const std::string& path) {
    const std::string file = NativeSystemPath(path);
    bool is64Bit = false;
    IsPE64(file, is64Bit);
    return ProductNameFromFields(ReadVersionInfo(file), FileNameWithoutExt(file), is64Bit);
}

std::string GetCompanyName(const std::string& path) {
    return CompanyFromFields(ReadVersionInfo(NativeSystemPath(path)));
}

TDisplayedFileInfo GetDisplayedFileInfo(const std::string& path) {
    TDisplayedFileInfo info{GetProductName(path), GetCompanyName(path)};
    if (info.Product.empty() && !info.Company.empty()) info.Product = FileNameWithoutExt(path);
    return info;
}

std::string GetProductVersion(const std::string& path, const std::string& productName) {
    const std::string file = NativeSystemPath(path);
    const std::string name = productName.empty() ? GetProductName(path) : productName;
    return ProductVersionFromFields(FileVersionText(file), ReadVersionInfo(file), name);
}

}  // namespace pellaro
