// Texts of the program's string table.
#pragma once

#include <windows.h>

#include <string>

namespace pellaro {

// The string-table text of the id in this process's executable; empty text
// when it has none.
inline std::wstring ResourceText(UINT id) {
    const wchar_t* text = nullptr;
    // A length of zero asks for a read-only pointer into the resource.
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace pellaro
