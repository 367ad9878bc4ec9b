// Finds out who made the program behind each entry, on a thread of its own,
// so that no scan, no list and no warning waits for a signature check (a
// large file takes a few hundred milliseconds) nor for the program's file
// to be found (a look-up along the search path per command: a list of a
// thousand rows would wait half a second). What it learns is kept by path,
// size and last-write time: a file is checked again only when it changed.
// A message is posted to the window after a command's turn, one at a time:
// the next only once the window took it (Taken), so that thousands of
// turns (a storm of new entries) cannot flood the window's queue and
// starve its timers.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "monitor/PloFct.h"
#include "monitor/ProgramFacts.h"

namespace pellaro {

class ProgramChecker {
public:
    ProgramChecker(HWND window, UINT message);
    // Ends the thread after the check under way.
    ~ProgramChecker();
    ProgramChecker(const ProgramChecker&) = delete;
    ProgramChecker& operator=(const ProgramChecker&) = delete;

    // What is known of the entry's program now: kChecking until its check
    // is done, which is then asked for; the path stays empty until the
    // thread found it. Never waits, and looks at no file but one known path.
    ProgramFacts Facts(const TSuEntry& entry);
    // The same for a list's rows, without looking at a file that was
    // checked once again: a list asks for every row at every refresh.
    ProgramFacts Listed(const TSuEntry& entry);
    // The window took the message: the next turn posts again.
    void Taken() { posted_ = false; }
    // How many files were checked (for the benchmark).
    size_t ChecksDone() const;
    // A check is under way now.
    bool Checking() const;

    // While one lives, no check starts: a scan's reads would otherwise
    // compete with a check's for the processor and the system's locks.
    class Pause {
    public:
        explicit Pause(ProgramChecker* checker);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ProgramChecker* checker_;
    };

private:
    struct Known {
        uint64_t size = 0;
        uint64_t time = 0;
        ProgramFacts facts;
    };
    void Run();
    // Facts or Listed: `listed` takes a file checked once as it was.
    ProgramFacts FactsOf(const TSuEntry& entry, bool listed);
    // The command's turn on the thread: its program found once, then
    // checked unless known as it is. `lock` is held on entry and exit.
    void Check(const std::string& command, std::unique_lock<std::mutex>& lock);
    // Asks the thread for the command's turn, once until it comes.
    void Queue(const std::string& command);

    HWND window_;
    UINT message_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;             // commands
    std::set<std::string> queued_;              // the same, to be found quickly
    std::string checking_;                      // the command in its turn now: not queued again
    std::map<std::string, Known> known_;        // by path
    std::map<std::string, std::string> paths_;  // by command, found by the thread
    size_t checksDone_ = 0;
    std::atomic<bool> posted_ = false;
    int pauses_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pellaro
