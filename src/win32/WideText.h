// The one boundary between the program's UTF-8 text and Windows' UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace pellaro {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// UTF-8 text to the bytes of the system's ANSI code page. `exact` is false
// when some character has no ANSI form (it then became "?").
std::string ToAnsiBytes(std::string_view utf8, bool* exact = nullptr);
std::string FromAnsiBytes(std::string_view bytes);

// Text files (lists, log, settings) keep the ANSI code page when every
// character fits in it, else they are UTF-8 with a byte-order mark.
std::string EncodeTextFile(std::string_view utf8);
// Detects a UTF-8 or UTF-16 LE byte-order mark; otherwise reads ANSI.
std::string DecodeTextFile(std::string_view bytes);

}  // namespace pellaro
