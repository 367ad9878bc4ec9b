// File tests, folder creation and the version text of a program file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "win32/FileIo.h"
#include "win32/Wow64.h"

namespace pellaro {

bool WideFileExists(const std::string& path);
// True for a folder or a drive root ("C:", "C:\"); a folder path that ends
// in a backslash tests false.
bool WideDirectoryExists(const std::string& path);
bool WideDeleteFile(const std::string& path);
// Creates one folder level, through the long-path ("\\?\", "\\?\UNC\") form.
bool WideCreateDirectory(const std::string& path, SECURITY_ATTRIBUTES* attributes = nullptr);
uint64_t FileSize64(const std::string& path);
bool FileExistsNotEmpty(const std::string& path);
// Both files readable and byte for byte the same; files over 64 MB are
// not compared and count as different.
bool SameFileBytes(const std::string& a, const std::string& b);
// "major.minor.release.build" of the file version; "File not found" for a
// missing file, empty text for a file without a version resource.
std::string FileVersionText(const std::string& path);

}  // namespace pellaro
