// Finds out who made the program behind each entry, on a thread of its own,
// so that no scan and no warning waits for a signature check (a large file
// takes a few hundred milliseconds). What it learns is kept by path, size
// and last-write time: a file is checked again only when it changed. A
// message is posted to the window after each check.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "monitor/PloFct.h"
#include "monitor/ProgramFacts.h"

namespace pellaro {

// The program file of an entry as Windows would run it (ProgramOfCommand,
// with this system's variables, files and search folders).
std::string ProgramOfEntry(const TSuEntry& entry);

class ProgramChecker {
public:
    ProgramChecker(HWND window, UINT message);
    // Ends the thread after the check under way.
    ~ProgramChecker();
    ProgramChecker(const ProgramChecker&) = delete;
    ProgramChecker& operator=(const ProgramChecker&) = delete;

    // What is known of the entry's program now: kChecking until its check
    // is done, which is then asked for. Never waits.
    ProgramFacts Facts(const TSuEntry& entry);
    // The same for a list's rows, without looking at a file that was
    // checked once again: a list asks for every row at every refresh.
    ProgramFacts Listed(const TSuEntry& entry);
    // How many checks were done (for the benchmark).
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
    // The program of a command, found once (the window's thread only).
    const std::string& PathOf(const TSuEntry& entry);

    HWND window_;
    UINT message_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::string checking_;                      // the path under check now: not queued again
    std::map<std::string, Known> known_;        // by path
    std::map<std::string, std::string> paths_;  // by command
    size_t checksDone_ = 0;
    int pauses_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pellaro
