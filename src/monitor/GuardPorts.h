// The two small interfaces through which the guard (StartupGuard) reaches
// the world: a store (the locations, the journal, the data files), which the
// Win32 readers and removal code implement, and prompts (warn, ask,
// refuse), which the main window implements. Tests implement both in
// memory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/RemovalJournal.h"
#include "app/U_Log.h"
#include "monitor/PloFct.h"

namespace pellaro {

class GuardStore {
public:
    virtual ~GuardStore() = default;
    // Every watched location's entry lines, in reading order.
    virtual std::vector<std::string> ReadEntries(TKLog* log) = 0;
    // The same, or none when they are exactly what the last call gave.
    virtual std::optional<std::vector<std::string>> ReadChangedEntries(TKLog* log) {
        return ReadEntries(log);
    }
    // The tags of the locations ReadEntries reads on this machine.
    virtual std::vector<std::string> LocationTags() = 0;
    // Removal into the journal; a null `log` for a repeat nobody reads.
    virtual RemovalResult Remove(const TSuEntry& entry, RemovalReason reason, TKLog* log) = 0;
    virtual RestoreResult Restore(
        const RemovalRecord& record, TKLog* log,
        const std::function<bool(const RemovalRecord&)>& allowOverwrite) = 0;
    virtual std::vector<RemovalRecord> Records(TKLog* log) = 0;
    // False when the journal cannot be written: nothing was forgotten.
    virtual bool Forget(const std::vector<RemovalRecord>& records, TKLog* log) = 0;
    virtual bool CopyExists(const RemovalRecord& record) = 0;
    // A data file's text (white.lst, ...); none when there is no file.
    // Raises when the file is there but cannot be read.
    virtual std::optional<std::string> ReadDataFile(const char* fileName) = 0;
    // Replaces the data file in one step; raises with the path and the
    // system's reason when it cannot, the file left as it was.
    virtual void WriteDataFile(const char* fileName, const std::string& text) = 0;
};

class GuardPrompts {
public:
    virtual ~GuardPrompts() = default;
    // A new entry; returns when the warning has ended. The warning's
    // buttons come back to the guard (AddToWhiteList, ...).
    virtual void Warn(const TSuEntry& entry) = 0;
    // Several that appeared while the program was not running, at once.
    virtual void WarnAll(const std::vector<TSuEntry>& entries) = 0;
    // A restore meets something else in the record's place.
    virtual bool AllowOverwrite(const RemovalRecord& record) = 0;
    // The program's own entry asked onto the black list.
    virtual void RefuseSelfBlackListing() = 0;
    // The program is closing: a warning that ends now was not answered,
    // and nothing more is asked.
    virtual bool Closing() const = 0;
};

}  // namespace pellaro
