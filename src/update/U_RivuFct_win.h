// Product identification of a program file: its version-resource strings
// read from the file, then the rules of U_RivuFct.
#pragma once

#include <string>

#include "update/U_RivuFct.h"

namespace pellaro {

struct TDisplayedFileInfo {
    std::string Product;
    std::string Company;
};

// Under WOW64, a path into the system folder is read from the real 64-bit
// one ("\sysnative\").
std::string NativeSystemPath(const std::string& path);
// A valid PE image; `is64Bit` tells its kind.
bool IsPE64(const std::string& path, bool& is64Bit);
// The eight strings of the first translation; ", " in the versions is ".".
FileVersionInfoRec ReadVersionInfo(const std::string& path);

std::string GetProductName(const std::string& path);
std::string GetCompanyName(const std::string& path);
TDisplayedFileInfo GetDisplayedFileInfo(const std::string& path);
std::string GetProductVersion(const std::string& path, const std::string& productName);

}  // namespace pellaro
