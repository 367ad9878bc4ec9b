// Change notifications on the watched locations. One thread waits on every
// registry key and watched folder and posts a message to a window when one
// changes; it does nothing else, so the scan stays on the window's thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "win32/Handles.h"

namespace pellaro {

// How many changes the watcher has seen of one target, for a reader that
// reads its location again only after one. Only while `watched` holds (a
// tree watch over every folder of it the user may list) does
// an unchanged count mean an unchanged location.
struct ChangeCount {
    std::atomic<unsigned> changes{0};
    std::atomic<bool> watched{false};
};

struct WatchTarget {
    std::string tag;  // the location's tag, for the log
    // A registry key in its view, or else a folder with its subfolders.
    HKEY root = nullptr;
    std::wstring keyPath;
    REGSAM view = 0;
    bool subtree = false;  // a key: changes in its subkeys count too
    std::wstring folder;
    // A folder: watched with every folder below it (FolderTreeWatch), so
    // a change anywhere in it is counted; while it is missing, its
    // parent's names are watched, as for any folder.
    bool treeWatch = false;
    std::shared_ptr<ChangeCount> count;  // raised at each change, when given
};

class ChangeWatcher {
public:
    // wParam of the posted message; lParam is the target's index, or for
    // kStopped the system's error code.
    enum Event : WPARAM { kChanged = 1, kUnarmed = 2, kStopped = 3 };

    // Starts the threads, which arm every target before the constructor
    // returns. A key or folder that does not exist yet is watched through
    // the nearest parent that does, and watched itself once it appears.
    // A thread waits on at most 63 handles, two for a key and one for a
    // folder (a tree watch needs a wait handle only while it is missing): as many threads as the
    // targets need.
    ChangeWatcher(HWND window, UINT message, std::vector<WatchTarget> targets);
    // Stops the threads and waits for them.
    ~ChangeWatcher();
    ChangeWatcher(const ChangeWatcher&) = delete;
    ChangeWatcher& operator=(const ChangeWatcher&) = delete;

    const WatchTarget& Target(size_t index) const { return targets_[index]; }
    size_t TargetCount() const { return targets_.size(); }
    // The window has taken a target's kChanged message: the next change
    // posts another. Until then, changes of that target post nothing more,
    // so a storm of changes cannot flood the window's queue (and starve its
    // timers).
    void Taken(size_t index) { posted_[index] = false; }
    // The targets that could not be armed at the start.
    const std::vector<size_t>& UnarmedAtStart() const { return unarmedAtStart_; }

private:
    struct Watch;
    static constexpr size_t kHandlesPerThread = MAXIMUM_WAIT_OBJECTS - 1;  // beside the stop event
    void Run(size_t first, size_t last, HANDLE ready, std::vector<size_t>& unarmed);
    bool Arm(Watch& watch);
    void ArmParent(Watch& watch);
    bool OpenKeyOrParent(Watch& watch);
    bool ArmFolder(Watch& watch);
    void Changed(Watch& watch, size_t index, std::vector<bool>& reported);

    HWND window_;
    UINT message_;
    std::vector<WatchTarget> targets_;
    std::unique_ptr<std::atomic<bool>[]> posted_;  // by target: a kChanged not yet taken
    std::vector<size_t> unarmedAtStart_;
    KernelHandle stop_;  // a manual-reset event
    std::vector<std::thread> threads_;
};

}  // namespace pellaro
