// A location's sign kept for as long as its watch counts no change. A tree
// watched folder by folder sees every change in any of its folders (names,
// sizes, times, attributes: all a sign holds), so a sign taken since the
// last change still holds and the poll need not walk the tree again: its
// cost no longer grows with the folders. While the watch does not see
// every folder (not armed, a folder it could not watch, the watcher
// stopped), or the place signed is not the place watched, the tree is
// walked as before.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "monitor/ChangeWatcher_win.h"

namespace pellaro {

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
            place != watchedPlace_ || GetTickCount64() - takenAt_ >= kTrustMs) {
            return std::nullopt;
        }
        return sign_;
    }
    void Keep(unsigned changesBefore, std::string place, std::optional<std::string> sign) {
        seen_ = changesBefore;
        signedPlace_ = std::move(place);
        sign_ = std::move(sign);
        takenAt_ = GetTickCount64();
    }
    void Forget() { sign_.reset(); }

private:
    // A watch the system dropped without a word is outlived: the tree is
    // walked at least this often.
    static constexpr uint64_t kTrustMs = 10 * 60 * 1000;

    std::shared_ptr<ChangeCount> count_ = std::make_shared<ChangeCount>();
    std::string watchedPlace_;
    unsigned seen_ = 0;
    std::string signedPlace_;
    std::optional<std::string> sign_;
    uint64_t takenAt_ = 0;
};

}  // namespace pellaro
