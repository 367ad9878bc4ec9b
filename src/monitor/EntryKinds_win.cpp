#include "monitor/EntryKinds_win.h"

#include "monitor/FolderKind_win.h"
#include "monitor/RegistryKinds_win.h"
#include "monitor/ServiceKind_win.h"
#include "monitor/SubkeyKinds_win.h"
#include "monitor/TaskKind_win.h"

namespace pellaro {

const EntryKind& KindOf(const StartupLocation& location) {
    static const KeyValuesKind keyValues;
    static const OneValueKind oneValue;
    static const FolderFileKind folderFile;
    static const ServiceKind service;
    static const TaskKind task;
    static const SubkeyValueKind subkeyValue;
    switch (location.kind) {
        case LocationKind::kRegistry: return keyValues;
        case LocationKind::kRegistryValue: return oneValue;
        case LocationKind::kFolder: return folderFile;
        case LocationKind::kService: return service;
        case LocationKind::kTask: return task;
        case LocationKind::kSubkeyValue: return subkeyValue;
    }
    return keyValues;
}

}  // namespace pellaro
