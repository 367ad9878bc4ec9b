// The update check's query address and the reading of the server's reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/AppInfo.h"

namespace pellaro {

// A version is a few bytes; a longer body is no version.
inline constexpr size_t kMaxReplyBytes = 64;

// base + "&ProductName=" + product + "&Company=" + company + "&VH=" + VH +
// "&VL=" + VL, the two names percent-encoded byte by byte (the caller gives
// their bytes in the system code page).
std::string UpdateQueryAddress(std::string_view base, std::string_view productBytes,
                               std::string_view companyBytes, uint32_t vh, uint32_t vl);

// "https..." becomes "http..." when TLS cannot be used.
std::string FixUrlScheme(std::string_view address, bool sslAvailable);

}  // namespace pellaro
