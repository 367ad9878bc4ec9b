#include "update/UpdateQuery.h"

#include "app/U_ZaltUtils.h"

namespace pellaro {

std::string UpdateQueryAddress(std::string_view base, std::string_view productBytes,
                               std::string_view companyBytes, uint32_t vh, uint32_t vl) {
    return std::string(base) + "&ProductName=" + UrlEncode(productBytes) +
           "&Company=" + UrlEncode(companyBytes) + "&VH=" + std::to_string(vh) +
           "&VL=" + std::to_string(vl);
}

std::string FixUrlScheme(std::string_view address, bool sslAvailable) {
    if (sslAvailable || !StartsText(address, "https")) return std::string(address);
    return "http" + std::string(address.substr(5));
}

}  // namespace pellaro
