#include "monitor/RecurringProblems.h"

namespace pellaro {

void LogProblem(TKLog* log, RecurringProblems* problems, const std::string& text) {
    if (!problems || problems->IsNew(text)) LogAdd(log, text, kLogInfo);
}

// Two locations of one key meet the same problem in one scan: logged once.
bool RecurringProblems::IsNew(const std::string& problem) {
    return current_.insert(problem).second && !previous_.contains(problem);
}

void RecurringProblems::EndScan() {
    previous_ = std::move(current_);
    current_.clear();
}

}  // namespace pellaro
