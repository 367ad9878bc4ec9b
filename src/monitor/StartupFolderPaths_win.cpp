#include "monitor/StartupFolderPaths_win.h"

#include "app/U_ZaltUtils_win.h"
#include "actions/FileUtils_win.h"
#include "monitor/LocationKey_win.h"

namespace pellaro {

// Only a path the key's own value gave is kept, and only while that folder
// exists: then GetSpecialFolderPath gives that value, and the value cannot
// change without the key's time. (A path the shell gave in its place, the
// value's folder missing, would stay wrong once that folder is made.) The
// key's sign is taken before the look-up, so a change between the two
// shows at the next call.
std::string StartupFolderPaths::Path(KnownFolder folder, uint64_t settledBefore) {
    Kept& kept = kept_[folder == KnownFolder::kStartupCommon ? 1 : 0];
    // The key held open as every location's (KeySign).
    const std::optional<std::string> keySign =
        KeySign({ShellFoldersRoot(folder), kShellFoldersPath, NativeView()}, false, settledBefore);
    if (keySign && keySign == kept.keySign && WideDirectoryExists(kept.path)) return kept.path;
    kept.keySign.reset();
    std::string path = GetSpecialFolderPath(folder);
    if (keySign && !path.empty() && path == StartupFolderValue(folder)) {
        kept.keySign = keySign;
        kept.path = path;
    }
    return path;
}

}  // namespace pellaro
