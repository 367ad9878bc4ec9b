// Which adapter serves a location: the table from a row's kind to its
// adapter. A new kind of entry adds its adapter here.
#pragma once

#include "monitor/EntryKind_win.h"

namespace pellaro {

const EntryKind& KindOf(const StartupLocation& location);
// Every kind forgets what it keeps between reads, and the keys the signs
// hold open are closed: the next reads are full ones, as after a start.
void ForgetWhatReadsKeep();

}  // namespace pellaro
