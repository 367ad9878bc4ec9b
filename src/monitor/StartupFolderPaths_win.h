// The two Startup folders' paths, for the poll's signs. A look-up asks the
// registry and the file system half a dozen questions (the machine's
// folder costs about half a millisecond under Wine, every two seconds);
// a kept path costs two: has the "User Shell Folders" key that names it
// been written since, and is the folder still there?
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/KnownFolder.h"

namespace pellaro {

class StartupFolderPaths {
public:
    // What GetSpecialFolderPath(folder) gives now. `settledBefore`: a
    // FILETIME number; a key written later is too recent for its time to
    // tell, and the path is looked up.
    std::string Path(KnownFolder folder, uint64_t settledBefore);

private:
    struct Kept {
        std::optional<std::string> keySign;  // none: nothing kept
        std::string path;
    };
    Kept kept_[2];  // the user's, the machine's
};

}  // namespace pellaro
