// Problems a scan meets again and again, logged once per appearance.
#pragma once

#include <set>
#include <string>

#include "app/U_Log.h"

namespace pellaro {

// What a scan cannot read (a key that cannot be opened, a shortcut that
// cannot be loaded) is logged once per appearance, not at every scan: a
// missing RunOnce key every 2000 ms would push the log's history out within
// hours. A problem that a scan no longer meets is forgotten, so it is logged
// again when it comes back.
class RecurringProblems {
public:
    // True when the previous scan did not meet this problem.
    bool IsNew(const std::string& problem);
    // Ends a scan: what it did not meet is forgotten.
    void EndScan();

private:
    std::set<std::string> previous_;
    std::set<std::string> current_;
};

// Logs the problem unless the previous scan met it too (or with no
// `problems`, always).
void LogProblem(TKLog* log, RecurringProblems* problems, const std::string& text);

}  // namespace pellaro
