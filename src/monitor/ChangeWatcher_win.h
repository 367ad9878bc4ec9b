// Change notifications on the watched locations. One thread waits on every
// registry key and Startup folder and posts a message to a window when one
// changes; it does nothing else, so the scan stays on the window's thread.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "win32/Handles.h"

namespace pellaro {

struct WatchTarget {
    std::string tag;  // the location's tag, for the log
    // A registry key in its view, or else a folder with its subfolders.
    HKEY root = nullptr;
    std::wstring keyPath;
    REGSAM view = 0;
    bool subtree = false;  // a key: changes in its subkeys count too
    std::wstring folder;
};

class ChangeWatcher {
public:
    // wParam of the posted message; lParam is the target's index, or for
    // kStopped the system's error code.
    enum Event : WPARAM { kChanged = 1, kUnarmed = 2, kStopped = 3 };

    // Starts the thread, which arms every target before the constructor
    // returns. A key or folder that does not exist yet is watched through
    // the nearest parent that does, and watched itself once it appears.
    // One thread waits on at most 63 handles, two for a key and one for a
    // folder: targets beyond that are not armed.
    ChangeWatcher(HWND window, UINT message, std::vector<WatchTarget> targets);
    // Stops the thread and waits for it.
    ~ChangeWatcher();
    ChangeWatcher(const ChangeWatcher&) = delete;
    ChangeWatcher& operator=(const ChangeWatcher&) = delete;

    const WatchTarget& Target(size_t index) const { return targets_[index]; }
    size_t TargetCount() const { return targets_.size(); }
    // The targets that could not be armed at the start.
    const std::vector<size_t>& UnarmedAtStart() const { return unarmedAtStart_; }

private:
    struct Watch;
    void Run(HANDLE ready);
    bool Arm(Watch& watch);
    void ArmParent(Watch& watch);
    bool OpenKeyOrParent(Watch& watch);
    bool ArmFolder(Watch& watch);

    HWND window_;
    UINT message_;
    std::vector<WatchTarget> targets_;
    std::vector<size_t> unarmedAtStart_;
    KernelHandle stop_;  // a manual-reset event
    std::thread thread_;
};

}  // namespace pellaro
