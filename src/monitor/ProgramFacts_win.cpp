/*
 * Fills a ProgramFacts for one file on disk. The description and company come from the version
 * resource's first translation. The signature is checked first as embedded in the file. When none
 * is recognised, the system catalogs are searched for the file's hash and that catalog's signature
 * is checked instead. TrustCheck wraps one verification: the constructor verifies, VerifiedSigner
 * reads the signer from the state that verification left open, and the destructor closes it.
 */
#include "monitor/ProgramFacts_win.h"

// Order matters: the catalog header needs the others first.
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
#include <mscat.h>

#include <vector>

#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

namespace {

// A string of the version resource's first translation; empty when none.
std::string VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT size = 0;
    // A block with no translation entry, or with fewer bytes than one, yields empty strings
    // instead of guessing a language.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation)) {
        return {};
    }
    wchar_t path[64];
    // Language 0x0409 and code page 0x04B0 give "\StringFileInfo\040904b0\CompanyName".
    swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
             translations[0].codePage, name);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&text), &size) || !text) {
        return {};
    }
    // The length is bounded by the size VerQueryValueW reported, so a string without a terminator
    // stops there.
    return Narrow(std::wstring(text, wcsnlen(text, size)));
}

void ReadVersion(const std::wstring& path, ProgramFacts& facts) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    // A size of zero means there is no version resource, and description and company stay empty.
    if (size == 0) return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return;
    facts.description = VersionString(block, L"FileDescription");
    facts.company = VersionString(block, L"CompanyName");
}

// One WinVerifyTrust verification, offline: no revocation look-up and no
// download. Its state is closed with the object.
class TrustCheck {
public:
    // Verification runs in the constructor. The WINTRUST_DATA is held by reference and written
    // again by the destructor, so it must outlive this object.
    TrustCheck(WINTRUST_DATA& data) : data_(data) {
        data_.cbStruct = sizeof data_;
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        data_.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
        result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    ~TrustCheck() {
        // Closing releases the hWVTStateData that VerifiedSigner reads, so a signer can only be
        // asked for while the object lives.
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    TrustCheck(const TrustCheck&) = delete;
    TrustCheck& operator=(const TrustCheck&) = delete;

    LONG Result() const { return result_; }

    // The signer's name when the chain also passes the Authenticode policy
    // (Wine's WinVerifyTrust alone lets an untrusted root or an expired
    // certificate pass); empty otherwise.
    std::string VerifiedSigner() const {
        if (result_ != ERROR_SUCCESS) return {};
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data_.hWVTStateData);
        // Signer 0 is the primary signer, and its own chain is read, not a counter-signer's.
        CRYPT_PROVIDER_SGNR* signer =
            provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        if (!signer || !signer->pChainContext || signer->csCertChain == 0) return {};
        // A chain that does not reach a trusted root (Wine's policy check
        // lets a partial one pass); revocation is not looked up online.
        const DWORD offline =
            CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
        // An error status of only CERT_TRUST_REVOCATION_STATUS_UNKNOWN passes; any other bit, such
        // as an untrusted root, rejects the signer.
        if ((signer->pChainContext->TrustStatus.dwErrorStatus & ~offline) != CERT_TRUST_NO_ERROR) {
            return {};
        }
        CERT_CHAIN_POLICY_PARA para = {};
        para.cbSize = sizeof para;
        CERT_CHAIN_POLICY_STATUS status = {};
        status.cbSize = sizeof status;
        if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, signer->pChainContext,
                                              &para, &status) ||
            status.dwError != ERROR_SUCCESS) {
            return {};
        }
        wchar_t name[256] = {};
        CertGetNameStringW(signer->pasCertChain[0].pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr,
                           name, 256);
        // A verified certificate with no display name still gets non-empty text, because an empty
        // publisher is what marks a signature as not valid.
        return name[0] ? Narrow(name) : std::string("(unnamed)");
    }

private:
    WINTRUST_DATA& data_;
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG result_ = ERROR_SUCCESS;
};

// These results send the file on to the catalog check. Any other failed result is taken as a
// signature that is present but not valid.
bool NoSignature(LONG result) {
    return result == TRUST_E_NOSIGNATURE || result == TRUST_E_SUBJECT_FORM_UNKNOWN ||
           result == TRUST_E_PROVIDER_UNKNOWN;
}

// A file Windows signs through a catalog: the catalog's signature, checked
// for the file's hash. Not signed when the system knows no catalog for it.
void CheckCatalog(const std::wstring& path, ProgramFacts& facts) {
    HCATADMIN admin = nullptr;
    if (!CryptCATAdminAcquireContext(&admin, nullptr, 0)) return;
    DWORD hashSize = 0;
    std::vector<BYTE> hash;
    if (const FileHandle file = OpenProgramFile(path)) {
        // The first call only reports the hash size. The second fills the buffer, and either
        // failing leaves the hash empty.
        CryptCATAdminCalcHashFromFileHandle(file.get(), &hashSize, nullptr, 0);
        hash.resize(hashSize);
        if (hashSize == 0 ||
            !CryptCATAdminCalcHashFromFileHandle(file.get(), &hashSize, hash.data(), 0)) {
            hash.clear();
        }
    }
    // Without a hash, or with no catalog holding it, nothing is changed, so the kNotSigned set by
    // the caller stands.
    HCATINFO catalog =
        hash.empty() ? nullptr
                     : CryptCATAdminEnumCatalogFromHash(admin, hash.data(), hashSize, 0, nullptr);
    CATALOG_INFO info = {};
    info.cbStruct = sizeof info;
    if (catalog && CryptCATCatalogInfoFromContext(catalog, &info, 0)) {
        std::wstring member;
        // The member tag is the hash in upper-case hex, two digits per byte: bytes 0x0A 0xFF give
        // "0AFF".
        for (const BYTE byte : hash) {
            wchar_t digits[3];
            swprintf(digits, 3, L"%02X", byte);
            member += digits;
        }
        WINTRUST_CATALOG_INFO catalogInfo = {};
        catalogInfo.cbStruct = sizeof catalogInfo;
        catalogInfo.pcwszCatalogFilePath = info.wszCatalogFile;
        catalogInfo.pcwszMemberFilePath = path.c_str();
        catalogInfo.pcwszMemberTag = member.c_str();
        catalogInfo.pbCalculatedFileHash = hash.data();
        catalogInfo.cbCalculatedFileHash = hashSize;
        WINTRUST_DATA data = {};
        data.dwUnionChoice = WTD_CHOICE_CATALOG;
        data.pCatalog = &catalogInfo;
        // `data` is declared before `check`, so it is still alive when the destructor closes the
        // verification.
        const TrustCheck check(data);
        const std::string signer = check.VerifiedSigner();
        // A catalog that lists the file but whose signer fails the checks makes the file
        // kNotValid.
        facts.signature = signer.empty() ? Signature::kNotValid : Signature::kVerified;
        facts.publisher = signer;
    }
    // The catalog context is released before the admin context it came from.
    if (catalog) CryptCATAdminReleaseCatalogContext(admin, catalog, 0);
    CryptCATAdminReleaseContext(admin, 0);
}

}  // namespace

FileHandle OpenProgramFile(const std::wstring& path) {
    return FileHandle(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
}

ProgramFacts ReadProgramFacts(const std::string& path) {
    // Covers the attribute read, the version read, the opening and both trust checks below.
    FsRedirectionOff redirectionOff;
    ProgramFacts facts;
    facts.path = path;
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A directory counts as missing, the same as a path that is empty or not found.
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        facts.signature = Signature::kMissing;
        return facts;
    }
    // The version resource is read whatever the signature turns out to be, so unsigned files still
    // show a description and a company.
    ReadVersion(wide, facts);
    const FileHandle opened = OpenProgramFile(wide);
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.c_str();
    // If the file cannot be opened, hFile stays null and WinVerifyTrust works from the path alone.
    if (opened) file.hFile = opened.get();
    WINTRUST_DATA data = {};
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    const TrustCheck check(data);
    if (NoSignature(check.Result())) {
        facts.signature = Signature::kNotSigned;
        CheckCatalog(wide, facts);
        return facts;
    }
    facts.publisher = check.VerifiedSigner();
    // An embedded signature whose chain or policy check fails gets kNotValid with an empty
    // publisher.
    facts.signature = facts.publisher.empty() ? Signature::kNotValid : Signature::kVerified;
    return facts;
}

}  // namespace pellaro
