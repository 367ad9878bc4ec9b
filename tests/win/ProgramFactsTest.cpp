// Signatures and version resources for real: the test programs that the
// tests' setup signs (support/make-signed-files.sh), with its test root
// trusted in the prefix.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include "monitor/ProgramFacts_win.h"
#include "win32/FileIo.h"

using namespace pellaro;

namespace {

const std::string kSigned = "C:\\pellaro-tests\\signed\\";

bool TrustTestRoot() {
    std::string der;
    if (!ReadFileBytes(kSigned + "root.der", der, 1 << 16)) return false;
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    const bool added =
        store && CertAddEncodedCertificateToStore(
                     store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                     static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (store) CertCloseStore(store, 0);
    return added;
}

}  // namespace

TEST(ProgramFacts, EachSignatureStateAndTheVersionResource) {
    ASSERT_TRUE(TrustTestRoot()) << "the setup made the signed files";
    const struct {
        const char* file;
        Signature signature;
        const char* publisher;
    } cases[] = {
        {"signed.exe", Signature::kVerified, "Verified: Pellaro Test Signer"},
        {"tampered.exe", Signature::kNotValid, "Signature not valid"},
        {"untrusted.exe", Signature::kNotValid, "Signature not valid"},
        {"expired.exe", Signature::kNotValid, "Signature not valid"},
        {"unsigned.exe", Signature::kNotSigned, "Not signed"},
        {"missing.exe", Signature::kMissing, "File not found"},
    };
    for (const auto& c : cases) {
        const ProgramFacts facts = ReadProgramFacts(kSigned + c.file);
        EXPECT_EQ(facts.signature, c.signature) << c.file;
        EXPECT_EQ(PublisherText(facts), c.publisher) << c.file;
        EXPECT_EQ(IsDoubtful(facts.signature), c.signature != Signature::kVerified) << c.file;
    }
    // A version resource, and none.
    EXPECT_EQ(ReadProgramFacts(kSigned + "signed.exe").description, "Acme Disk Cleaner");
    EXPECT_EQ(ReadProgramFacts(kSigned + "unsigned.exe").description, "");
    // A program of the 64-bit system folder, as Windows runs it.
    const ProgramFacts notepad = ReadProgramFacts("C:\\windows\\system32\\notepad.exe");
    EXPECT_NE(notepad.signature, Signature::kMissing);
}
