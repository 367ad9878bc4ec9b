// Whole-file reads and writes. Writes replace the target in one step, so a
// failure at any point leaves the previous file whole.
#pragma once

#include <string>
#include <string_view>

namespace pellaro {

bool WriteFileAtomically(const std::string& path, std::string_view bytes);
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Text files in the program's encoding rule (see EncodeTextFile).
bool WriteTextFile(const std::string& path, std::string_view utf8);
bool ReadTextFile(const std::string& path, std::string& utf8);

}  // namespace pellaro
