/*
 * Reads a list file into an EntryLineList and writes one back, using the line format of
 * ParseListText and ListText.
 */
#include "lists/ListFiles_win.h"

#include <windows.h>

#include "actions/FileUtils_win.h"
#include "lists/ListFile.h"
#include "win32/FileIo.h"
#include "win32/SystemError.h"

namespace pellaro {

void LoadListFile(const std::string& path, EntryLineList& list) {
    if (!FileExistsNotEmpty(path)) return;
    std::string text;
    // A missing, empty or unreadable file adds nothing and reports nothing; lines are appended,
    // and the list is not cleared first.
    if (!ReadTextFile(path, text)) return;
    for (std::string& line : ParseListText(text)) list.Add(std::move(line));
}

void SaveListFile(const std::string& path, const EntryLineList& list) {
    if (!WriteTextFile(path, ListText(list.Lines()))) {
        // GetLastError is read at once, before any other call can overwrite it.
        throw Win32Error("Unable to save " + path, GetLastError());
    }
}

}  // namespace pellaro
