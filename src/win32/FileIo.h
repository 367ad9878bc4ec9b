// Whole-file reads and writes. Writes replace the target in one step, so a
// failure at any point leaves the previous file whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellaro {

// The long-path form ("\\?\", "\\?\UNC\") of a full path: no length limit,
// and a name Windows would take for a device ("nul.bat") or trim ("a.lnk.")
// addresses the very file.
std::wstring LongPathForm(const std::string& path);

bool WriteFileAtomically(const std::string& path, std::string_view bytes);
// At most `maxBytes` from the file's start: reading what another program
// left there must not take unbounded memory.
bool ReadFileBytes(const std::string& path, std::string& bytes, size_t maxBytes = SIZE_MAX);

// Text files in the program's encoding rule (see EncodeTextFile).
bool WriteTextFile(const std::string& path, std::string_view utf8);
bool ReadTextFile(const std::string& path, std::string& utf8, size_t maxBytes = SIZE_MAX);

}  // namespace pellaro
