/*
 * Maps a location's tag to the StartupApproved key Task Manager keeps for it, reads the disabled
 * bit of a value there, and takes the disabled mark off an entry line.
 */
#include "monitor/StartupApproval.h"

namespace pellaro {

namespace {

constexpr char kApproved[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";
constexpr uint32_t kBinaryType = 3;  // REG_BINARY

}  // namespace

std::optional<ApprovalPlace> ApprovalPlaceOf(std::string_view tag) {
    using enum RegistryRoot;
    // Static, so the c_str pointers put into the returned ApprovalPlace stay valid after the call.
    static const std::string run = std::string(kApproved) + "Run\\";
    static const std::string run32 = std::string(kApproved) + "Run32\\";
    static const std::string folder = std::string(kApproved) + "StartupFolder\\";
    if (tag == "HKCU:Run") return ApprovalPlace{kCurrentUser, run.c_str()};
    if (tag == "HKLM:Run") return ApprovalPlace{kLocalMachine, run.c_str()};
    if (tag == "HKLM64:Run") return ApprovalPlace{kLocalMachine, run32.c_str()};
    if (tag == kTagStartupUser) return ApprovalPlace{kCurrentUser, folder.c_str()};
    if (tag == kTagStartupCommon) return ApprovalPlace{kLocalMachine, folder.c_str()};
    return std::nullopt;
}

bool SaysDisabled(uint32_t type, std::string_view bytes) {
    // Only the first byte's lowest bit counts: flags 3 or 7 say disabled, 2 or 6 enabled; an empty
    // or non-binary value leaves the entry enabled.
    return type == kBinaryType && !bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 1) != 0;
}

bool IsDisabledLine(std::string_view line) { return line.ends_with(kDisabledMark); }

std::string EnabledLineOf(std::string_view disabledLine) {
    // std::size counts the terminating null, hence the +1: the mark's 10 characters are cut. The
    // line must end with the mark (IsDisabledLine).
    return std::string(disabledLine.substr(0, disabledLine.size() - std::size(kDisabledMark) + 1));
}

}  // namespace pellaro
