// The files the program makes in its data folder, named once: their
// writers and a portable copy's exit, which removes exactly these, use the
// same names.
#pragma once

#include "actions/RemovalJournal.h"
#include "app/AppInfo.h"
#include "lists/ListFile.h"

namespace pellaro {

inline constexpr auto kLogFileName = app_info::Join(kAppTitle, ".log");
inline constexpr char kExportTextFile[] = "export.txt";
inline constexpr char kExportCsvFile[] = "export.csv";

// Every file of the data folder that the program writes, the "Removed"
// folder aside.
inline constexpr const char* kDataFiles[] = {kLogFileName.text, kWhiteListFile, kBlackListFile,
                                             kExportTextFile,   kExportCsvFile, kJournalFileName,
                                             kSnapshotFile};

}  // namespace pellaro
