#include "monitor/WatchedLocations_win.h"

#include <algorithm>

#include "monitor/EntryKinds_win.h"
#include "monitor/LocationKey_win.h"
#include "monitor/StartupApproval_win.h"
#include "win32/Registry.h"
#include "win32/WideText.h"
#include "monitor/PloFct.h"

namespace pellaro {

// The approval key's watch is named after its location.
constexpr char kApprovalTagEnd[] = " (approval)";

namespace {

// A key Windows shares between the two views shows the same values in both:
// the lines of the 32-bit view that its native twin already shows (the same
// name and command) go. `twinLines` are the twin's own.
void DropTwinLines(std::vector<std::string>& lines, const std::vector<std::string>& twinLines) {
    const auto afterTag = [](const std::string& line) {
        return std::string_view(line).substr(line.find('\t'));
    };
    std::vector<std::string_view> twin;
    for (const std::string& line : twinLines) twin.push_back(afterTag(line));
    const auto shown = [&](const std::string& line) {
        return std::find(twin.begin(), twin.end(), afterTag(line)) != twin.end();
    };
    lines.erase(std::remove_if(lines.begin(), lines.end(), shown), lines.end());
}

// Marks the lines that Task Manager has disabled: their location's approval
// key holds a value of the entry's name that says so.
void MarkDisabledLines(const StartupLocation& location, bool wow64,
                       std::vector<std::string>& lines) {
    const std::optional<ApprovalPlace> place = ApprovalPlaceOf(location.tag);
    if (!place || lines.empty()) return;
    // Through the key its sign holds open, when it does.
    LocationReadKey key({RootKey(place->root), place->keyPath, NativeView(wow64)});
    if (!key) return;
    // The switched-off names in one pass over the key (few, as a rule),
    // not one question per line.
    std::vector<std::wstring> off;
    const auto readSwitches = [&] {
        off.clear();
        return ForEachValue(
            key.get(), [&](std::wstring_view name, DWORD type, std::string_view data, bool whole) {
                if (whole && SaysDisabled(type, std::string(data))) off.emplace_back(name);
            });
    };
    if (!readSwitches() && key.ReopenHeld()) readSwitches();
    if (off.empty()) return;
    for (std::string& line : lines) {
        const std::wstring name = Widen(LineToEntry(line).Name);
        const bool disabled = std::any_of(off.begin(), off.end(), [&](const std::wstring& o) {
            return CompareStringOrdinal(o.data(), static_cast<int>(o.size()), name.data(),
                                        static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
        });
        if (disabled) line += kDisabledMark;
    }
}

// A location's lines as read made final: what its native twin shows
// already goes, and what Task Manager disabled is marked.
void FinishLines(const StartupLocation& location, bool wow64,
                 const std::vector<std::string>* twinLines, std::vector<std::string>& lines) {
    if (twinLines) DropTwinLines(lines, *twinLines);
    MarkDisabledLines(location, wow64, lines);
}

// Task Manager's approval keys, one target each.
std::vector<WatchTarget> ApprovalWatchTargets(bool wow64) {
    std::vector<WatchTarget> targets;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        const std::optional<ApprovalPlace> place = ApprovalPlaceOf(location.tag);
        if (!place) continue;
        WatchTarget target;
        target.tag = std::string(location.tag) + kApprovalTagEnd;
        target.root = RootKey(place->root);
        target.keyPath = Widen(place->keyPath);
        target.view = NativeView(wow64);
        targets.push_back(std::move(target));
    }
    return targets;
}

}  // namespace

namespace {

// The approval key's sign, for a location whose lines it marks.
std::optional<std::string> ApprovalSign(const StartupLocation& location, bool wow64,
                                        uint64_t settledBefore) {
    const std::optional<ApprovalPlace> place = ApprovalPlaceOf(location.tag);
    if (!place) return "";
    return KeySign({RootKey(place->root), place->keyPath, NativeView(wow64)}, false, settledBefore);
}

}  // namespace

LocationReader::LocationReader(std::function<uint64_t()> settledBefore)
    : settledBefore_(settledBefore ? std::move(settledBefore) : SettledBefore) {}

std::optional<std::vector<std::string>> LocationReader::ReadIfChanged(TKLog* log, bool wow64,
                                                                      RecurringProblems* problems,
                                                                      bool notifiedOnly) {
    const uint64_t settledBefore = settledBefore_();
    std::map<std::string, std::optional<std::string>> signs;  // this pass's, by tag
    read_.clear();
    bool changed = !passed_ || wow64 != passWow64_;
    askedAll_ = !notifiedOnly || !passed_;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        Kept& kept = kept_[location.tag];
        if (notifiedOnly && kept.sign && passed_) {
            signs[location.tag] = kept.sign;
            continue;
        }
        // The lines depend on the approval key and on the twin's lines too.
        const auto withDependents = [&](std::optional<std::string> sign) {
            if (sign) {
                const std::optional<std::string> approval =
                    ApprovalSign(location, wow64, settledBefore);
                sign = approval ? std::optional(*sign + '\n' + *approval) : std::nullopt;
            }
            if (sign && location.nativeTwin) {
                const std::optional<std::string>& twin = signs[location.nativeTwin];
                sign = twin ? std::optional(*sign + '\n' + *twin) : std::nullopt;
            }
            return sign;
        };
        const EntryKind& kind = KindOf(location);
        std::optional<std::string> sign;
        std::vector<std::string> fresh;
        if (kept.sign) {
            sign = withDependents(kind.Sign(location, wow64, settledBefore));
            if (sign == kept.sign) {
                signs[location.tag] = std::move(sign);
                continue;
            }
            LogAdd(log, location.logText, kLogVerbose);
            kind.Read(location, wow64, log, problems, fresh);
        } else {
            // Read whatever its sign says: both in one go.
            LogAdd(log, location.logText, kLogVerbose);
            sign = withDependents(
                kind.ReadSigned(location, wow64, settledBefore, log, problems, fresh));
        }
        signs[location.tag] = sign;
        read_.push_back(location.tag);
        FinishLines(location, wow64,
                    location.nativeTwin ? &kept_[location.nativeTwin].lines : nullptr, fresh);
        kept.sign = std::move(sign);
        if (fresh != kept.lines) {
            kept.lines = std::move(fresh);
            changed = true;
        }
    }
    passed_ = true;
    passWow64_ = wow64;
    if (problems) problems->EndScan();
    if (!changed) return std::nullopt;
    return Lines(wow64);
}

std::vector<std::string> LocationReader::Read(TKLog* log, bool wow64, RecurringProblems* problems) {
    ReadIfChanged(log, wow64, problems);
    return Lines(wow64);
}

std::vector<std::string> LocationReader::Lines(bool wow64) const {
    std::vector<std::string> lines;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        const auto kept = kept_.find(location.tag);
        if (kept != kept_.end()) {
            lines.insert(lines.end(), kept->second.lines.begin(), kept->second.lines.end());
        }
    }
    return lines;
}

void LocationReader::ForgetWatched(const WatchTarget& target, bool wow64) {
    // What each location watches, found once (until the folders move): a
    // storm brings many notifications.
    if (watched_.empty()) {
        for (const StartupLocation& location : StartupLocations()) {
            watched_.emplace_back(location.tag, KindOf(location).Watch(location, wow64));
        }
    }
    for (const auto& [tag, watched] : watched_) {
        const bool same = watched.root == target.root && watched.keyPath == target.keyPath &&
                          watched.view == target.view && watched.folder == target.folder;
        const auto kept = kept_.find(tag);
        if (kept != kept_.end() && (same || target.tag == tag + kApprovalTagEnd)) {
            kept->second.sign.reset();  // read at the next pass
        }
    }
}

std::vector<std::string> ReadStartupLocations(TKLog* log, bool wow64, RecurringProblems* problems) {
    // Nothing is kept, so no sign is asked.
    std::map<std::string, std::vector<std::string>> read;  // by tag, for the twins
    std::vector<std::string> lines;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        LogAdd(log, location.logText, kLogVerbose);
        std::vector<std::string>& fresh = read[location.tag];
        KindOf(location).Read(location, wow64, log, problems, fresh);
        FinishLines(location, wow64, location.nativeTwin ? &read[location.nativeTwin] : nullptr,
                    fresh);
        lines.insert(lines.end(), fresh.begin(), fresh.end());
    }
    if (problems) problems->EndScan();
    return lines;
}

std::vector<WatchTarget> StartupWatchTargets(bool wow64) {
    std::vector<WatchTarget> targets;
    for (const StartupLocation& location : StartupLocations()) {
        if (location.only64Bit && !wow64) continue;
        WatchTarget target = KindOf(location).Watch(location, wow64);
        // Two values of one key share its watch.
        const bool watched = std::any_of(targets.begin(), targets.end(), [&](const WatchTarget& t) {
            return t.root == target.root && t.keyPath == target.keyPath &&
                   t.folder == target.folder;
        });
        if (!watched) targets.push_back(std::move(target));
    }
    // Task Manager's switches: one turned back on is a new entry.
    for (WatchTarget& target : ApprovalWatchTargets(wow64)) targets.push_back(std::move(target));
    return targets;
}

}  // namespace pellaro
