#include "monitor/EntryKinds_win.h"

#include "monitor/FolderKind_win.h"
#include "monitor/RegistryKinds_win.h"

namespace pellaro {

const EntryKind& KindOf(const StartupLocation& location) {
    static const KeyValuesKind keyValues;
    static const OneValueKind oneValue;
    static const FolderFileKind folderFile;
    switch (location.kind) {
        case LocationKind::kRegistry: return keyValues;
        case LocationKind::kRegistryValue: return oneValue;
        case LocationKind::kFolder: return folderFile;
    }
    return keyValues;
}

}  // namespace pellaro
