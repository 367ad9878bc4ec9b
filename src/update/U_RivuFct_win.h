// Product identification of a program file: its version-resource strings
// read from the file, then the rules of U_RivuFct.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "update/ProductRules.h"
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

// The uninstall entries of one registry view of HKEY_LOCAL_MACHINE (or of
// HKEY_CURRENT_USER), and the version they give: under WOW64 both views are
// searched and the newer answer kept.
std::vector<UninstallEntry> ReadUninstallEntries(HKEY root, bool wow6432Node);
std::string FindUninstallVersion(UninstallMatch match, const std::string& text,
                                 const std::string& extra = {});

// Each takes a path or a product code ("CCCP", "KLITE", ...).
std::string GetProductName(const std::string& path);
// The product name is worked out when not given.
std::string GetCompanyName(const std::string& path, const std::string& productName = {});
TDisplayedFileInfo GetDisplayedFileInfo(const std::string& path);
// Without a product name, product and company are worked out first.
std::string GetProductVersion(const std::string& path, const std::string& productName = {},
                              const std::string& company = {});

}  // namespace pellaro
