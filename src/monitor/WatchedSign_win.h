// A location's sign kept for as long as its watch counts no change. A tree
// watch (FolderTreeWatch) sees every change in any of its folders (names,
// sizes, times, attributes: all a sign holds), so a sign taken since the
// last change still holds and the poll need not walk the tree again: its
// cost no longer grows with the folders. While the watch does not see
// every folder (not armed, a folder it could not watch, the watcher
// stopped), or the place signed is not the place watched, the tree is
// walked as before; and in any case again after a while (SignTrustMs).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "monitor/ChangeWatcher_win.h"

namespace pellaro {

// How long a sign may stand in for the read it spares. What neither a
// watch nor a time tells is outlived: a watch the system dropped without a
// word, (under Wine) a subfolder deleted or made again while it had a watch
// of its own, a key's time set back by a program that hides its change.
// The location is read again after a while: the longer its read, the later
// (its reads then cost at most a 5,000th of the time), from 20 seconds to
// 10 minutes.
inline uint64_t SignTrustMs(double readMs) {
    constexpr double kReadsPerTrust = 5000;
    constexpr uint64_t kLeastTrustMs = 20 * 1000;
    constexpr uint64_t kMostTrustMs = 10 * 60 * 1000;
    return std::clamp(static_cast<uint64_t>(readMs * kReadsPerTrust), kLeastTrustMs, kMostTrustMs);
}

class WatchedSign {
public:
    // The count to give the watch of `place`.
    std::shared_ptr<ChangeCount> Watched(std::string place) {
        watchedPlace_ = std::move(place);
        return count_;
    }
    // The count as a walk begins: a change during the walk leaves the next
    // sign to a walk again.
    unsigned Changes() const { return count_->changes; }
    // The sign kept for `place`, when nothing changed there since.
    std::optional<std::string> Kept(const std::string& place) const {
        if (!count_->watched || count_->changes != seen_ || place != signedPlace_ ||
            place != watchedPlace_ || GetTickCount64() - takenAt_ >= trustMs_) {
            return std::nullopt;
        }
        return sign_;
    }
    // The sign of a walk that took `walkMs`.
    void Keep(unsigned changesBefore, std::string place, std::optional<std::string> sign,
              double walkMs) {
        seen_ = changesBefore;
        signedPlace_ = std::move(place);
        sign_ = std::move(sign);
        takenAt_ = GetTickCount64();
        trustMs_ = SignTrustMs(walkMs);
    }
    void Forget() { sign_.reset(); }

private:
    std::shared_ptr<ChangeCount> count_ = std::make_shared<ChangeCount>();
    std::string watchedPlace_;
    unsigned seen_ = 0;
    std::string signedPlace_;
    std::optional<std::string> sign_;
    uint64_t takenAt_ = 0;
    uint64_t trustMs_ = 0;
};

}  // namespace pellaro
