#include "monitor/ProgramChecker_win.h"

#include <objbase.h>

#include <algorithm>
#include <optional>

#include "actions/FileUtils_win.h"
#include "app/U_ZaltUtils_win.h"
#include "monitor/ProgramFacts_win.h"
#include "monitor/ProgramOfCommand.h"
#include "win32/WideText.h"
#include "win32/Wow64.h"

namespace pellaro {

namespace {

// A file's size and last-write time; none when it is not there.
std::optional<std::pair<uint64_t, uint64_t>> SizeAndTime(const std::string& path) {
    FsRedirectionOff redirectionOff;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.empty() || !GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return std::pair{(static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime};
}

// The program of a command as Windows would run it: this system's
// variables, files and search folders.
const ProgramLookup& SystemLookup() {
    static const ProgramLookup lookup = [] {
        ProgramLookup made;
        made.expand = ExpandVariables;
        made.exists = [](const std::string& path) {
            FsRedirectionOff redirectionOff;  // a path into the 64-bit system folder
            return WideFileExists(path);
        };
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        made.searchFolders = {SystemFolder(), Narrow(windows)};
        const std::string path = ExpandVariables("%PATH%");
        for (size_t start = 0; start < path.size();) {
            const size_t end = std::min(path.find(';', start), path.size());
            if (end > start) made.searchFolders.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return made;
    }();
    return lookup;
}

}  // namespace

ProgramChecker::ProgramChecker(HWND window, UINT message)
    : window_(window), message_(message), thread_([this] { Run(); }) {}

ProgramChecker::~ProgramChecker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

ProgramFacts ProgramChecker::Listed(const TSuEntry& entry) { return FactsOf(entry, true); }

ProgramFacts ProgramChecker::Facts(const TSuEntry& entry) { return FactsOf(entry, false); }

// A command's program is looked up on the thread only; until then nothing
// of it is known here, and the file is not looked at.
ProgramFacts ProgramChecker::FactsOf(const TSuEntry& entry, bool listed) {
    ProgramFacts facts;
    {
        const std::lock_guard lock(mutex_);
        const auto path = paths_.find(entry.Command);
        if (path == paths_.end()) {
            Queue(entry.Command);
            return facts;
        }
        facts.path = path->second;
        if (listed) {
            const auto known = known_.find(facts.path);
            if (known != known_.end()) return known->second.facts;
        }
    }
    const auto stamp = SizeAndTime(facts.path);
    if (!stamp) {
        facts.signature = Signature::kMissing;
        return facts;
    }
    const std::lock_guard lock(mutex_);
    const auto known = known_.find(facts.path);
    if (known != known_.end() && known->second.size == stamp->first &&
        known->second.time == stamp->second) {
        return known->second.facts;
    }
    Queue(entry.Command);
    return facts;
}

void ProgramChecker::Queue(const std::string& command) {
    if (command == checking_ || !queued_.insert(command).second) return;
    // The thread takes turns until the queue is empty: it is woken only
    // when there was nothing to take (each wake-up is a request to the
    // system, and a list's refresh may queue a thousand commands).
    if (queue_.empty()) wake_.notify_one();
    queue_.push_back(command);
}

bool ProgramChecker::Checking() const {
    const std::lock_guard lock(mutex_);
    return !checking_.empty();
}

size_t ProgramChecker::ChecksDone() const {
    const std::lock_guard lock(mutex_);
    return checksDone_;
}

ProgramChecker::Pause::Pause(ProgramChecker* checker) : checker_(checker) {
    if (!checker_) return;
    const std::lock_guard lock(checker_->mutex_);
    ++checker_->pauses_;
}

// The thread is woken only when it has work waiting: the poll pauses the
// checks every two seconds, most often with none to do.
ProgramChecker::Pause::~Pause() {
    if (!checker_) return;
    bool waiting = false;
    {
        const std::lock_guard lock(checker_->mutex_);
        waiting = --checker_->pauses_ == 0 && !checker_->queue_.empty();
    }
    if (waiting) checker_->wake_.notify_all();
}

// The look-up and the check are made outside the lock; a result is kept
// under the size and time the file had before the check, so a file changed
// during it is checked again.
void ProgramChecker::Check(const std::string& command, std::unique_lock<std::mutex>& lock) {
    auto found = paths_.find(command);
    if (found == paths_.end()) {
        lock.unlock();
        std::string path = ProgramOfCommand(command, SystemLookup());
        lock.lock();
        constexpr size_t kMostCommands = 100000;  // a bound, whatever a fight writes
        if (paths_.size() > kMostCommands) paths_.clear();
        found = paths_.emplace(command, std::move(path)).first;
    }
    const std::string path = found->second;
    lock.unlock();
    const auto stamp = SizeAndTime(path);
    std::optional<ProgramFacts> facts;
    if (stamp) {
        lock.lock();
        const auto known = known_.find(path);
        const bool current = known != known_.end() && known->second.size == stamp->first &&
                             known->second.time == stamp->second;
        lock.unlock();
        if (!current) facts = ReadProgramFacts(path);
    }
    lock.lock();
    if (facts) {
        known_[path] = {stamp->first, stamp->second, std::move(*facts)};
        ++checksDone_;
    }
}

void ProgramChecker::Run() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (!queue_.empty() && pauses_ == 0); });
        if (stopping_) break;
        checking_ = std::move(queue_.front());
        queue_.pop_front();
        queued_.erase(checking_);
        Check(checking_, lock);
        checking_.clear();
        lock.unlock();
        // A message that could not be posted (a full queue) is not waited for.
        if (!posted_.exchange(true) && !PostMessageW(window_, message_, 0, 0)) posted_ = false;
        lock.lock();
    }
    lock.unlock();
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace pellaro
