// TLS for the update query: Windows' own provider, through WinHTTP.
#pragma once

#include <string>

namespace pellaro {

bool IsSslAvailable();
// The TLS provider's name, or "Not Available".
std::string GetSslVersionText();

}  // namespace pellaro
