// Which adapter serves a location: the table from a row's kind to its
// adapter. A new kind of entry adds its adapter here.
#pragma once

#include "monitor/EntryKind_win.h"

namespace pellaro {

const EntryKind& KindOf(const StartupLocation& location);

}  // namespace pellaro
