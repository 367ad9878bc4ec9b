// Trusts a test root certificate (DER) in the machine's root store of the
// prefix, so that programs signed by its certificates verify.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "win32/FileIo.h"

namespace pellaro::test {

inline bool TrustRootCertificate(const std::string& derPath) {
    std::string der;
    if (!ReadFileBytes(derPath, der, 1 << 16)) return false;
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    const bool added =
        store && CertAddEncodedCertificateToStore(
                     store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                     static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (store) CertCloseStore(store, 0);
    return added;
}

}  // namespace pellaro::test
