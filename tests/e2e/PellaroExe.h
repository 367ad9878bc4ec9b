// The built Pellaro.exe as Wine sees it: drive Z: is the Unix root.
#pragma once

#include <algorithm>
#include <string>

namespace pellaro::test {

inline std::string PellaroExe() {
    std::string path = "Z:" PELLARO_EXE_UNIX;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace pellaro::test
