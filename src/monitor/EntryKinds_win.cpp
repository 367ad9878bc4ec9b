#include "monitor/EntryKinds_win.h"

#include <initializer_list>

#include "monitor/FolderKind_win.h"
#include "monitor/LocationKey_win.h"
#include "monitor/RegistryKinds_win.h"
#include "monitor/ServiceKind_win.h"
#include "monitor/SubkeyKinds_win.h"
#include "monitor/TaskKind_win.h"

namespace pellaro {

namespace {

struct Kinds {
    KeyValuesKind keyValues;
    OneValueKind oneValue;
    FolderFileKind folderFile;
    ServiceKind service;
    TaskKind task;
    SubkeyValueKind subkeyValue;
};

const Kinds& AllKinds() {
    static const Kinds kinds;
    return kinds;
}

}  // namespace

const EntryKind& KindOf(const StartupLocation& location) {
    const Kinds& kinds = AllKinds();
    switch (location.kind) {
        case LocationKind::kRegistry: return kinds.keyValues;
        case LocationKind::kRegistryValue: return kinds.oneValue;
        case LocationKind::kFolder: return kinds.folderFile;
        case LocationKind::kService: return kinds.service;
        case LocationKind::kTask: return kinds.task;
        case LocationKind::kSubkeyValue: return kinds.subkeyValue;
    }
    return kinds.keyValues;
}

void ForgetWhatReadsKeep() {
    const Kinds& kinds = AllKinds();
    for (const EntryKind* kind : std::initializer_list<const EntryKind*>{
             &kinds.keyValues, &kinds.oneValue, &kinds.folderFile, &kinds.service, &kinds.task,
             &kinds.subkeyValue}) {
        kind->ForgetKept();
    }
    ReleaseHeldKeys();
}

}  // namespace pellaro
