#include "update/U_HTTP_Custo_win.h"

#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include "app/U_ZaltUtils_win.h"
#include "update/HttpGet_win.h"
#include "win32/WideText.h"

namespace pellaro {

namespace {

// The name of the system's TLS security package, empty when the system
// offers none.
std::string TlsProviderName() {
    PSecPkgInfoW info = nullptr;
    if (QuerySecurityPackageInfoW(const_cast<wchar_t*>(UNISP_NAME_W), &info) != SEC_E_OK || !info) {
        return {};
    }
    std::string name = info->Name ? Narrow(info->Name) : std::string();
    FreeContextBuffer(info);
    return name;
}

}  // namespace

// Systems older than Vista are not offered TLS: their providers lack the
// protocol versions that servers accept today.
bool IsSslAvailable() { return !IsOldWindows() && !TlsProviderName().empty(); }

std::string GetSslVersionText() {
    if (IsOldWindows()) return "Not Available";
    const std::string name = TlsProviderName();
    if (name.empty()) return "Not Available";
    return name + (OffersTls12() ? ", TLS 1.2" : ", without TLS 1.2");
}

}  // namespace pellaro
