// The white and black list files: one entry line per line, in list order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monitor/EntryLineList.h"
#include "monitor/PloFct.h"

namespace pellaro {

inline constexpr char kWhiteListFile[] = "white.lst";
inline constexpr char kBlackListFile[] = "black.lst";
// The entries known when the program last ran, in the same form: what is
// not in it at the next start appeared meanwhile, and is judged.
inline constexpr char kSnapshotFile[] = "snapshot.lst";

// A line ends at CR LF, a lone CR or a lone LF; a last line without an
// ending counts; empty lines are kept (they never match an entry).
std::vector<std::string> ParseListText(std::string_view text);
// Every line followed by CR LF, the last one too.
std::string ListText(const std::vector<std::string>& lines);

// Puts the line on `target` unless it is there already (identity rule), and
// takes its first copy off `other`. True when `target` gained the line.
bool MoveLineTo(const std::string& line, EntryLineList& target, EntryLineList& other);
// The editor's "Remove": each row stands for the first line equal to it that
// no earlier row took; a line the rows do not show whole (a fourth field) is
// found by none and stays. Linear in the list and the rows.
void RemoveRows(EntryLineList& list, const std::vector<TSuEntry>& rows);

// The same for many lines at once, in linear time: for each line, whether
// `target` gained it.
std::vector<bool> MoveLinesTo(const std::vector<std::string>& lines, EntryLineList& target,
                              EntryLineList& other);

}  // namespace pellaro
