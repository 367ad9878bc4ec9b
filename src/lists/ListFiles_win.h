// Loading and saving the list files.
#pragma once

#include <string>

#include "monitor/EntryLineList.h"

namespace pellaro {

// Appends the file's lines when it exists and is not empty.
void LoadListFile(const std::string& path, EntryLineList& list);
// Replaces the file in one step; raises with the path and the system's
// reason when it cannot, leaving the previous file whole.
void SaveListFile(const std::string& path, const EntryLineList& list);

}  // namespace pellaro
