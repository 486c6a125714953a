// The comparison without a window: two files read once, side by side, from their start
// to their end, compared by the 16-byte lines of their dumps as the window compares them,
// and their differences written out as they are found. Nothing is kept of a line once it
// is compared: the memory used is the same whatever the files hold.
//
// Each run of consecutive differing dump lines is one row, tab-separated:
//   置換  LEFT-ADDRESS  LEFT-LENGTH  RIGHT-ADDRESS  RIGHT-LENGTH
// addresses in upper-case hexadecimal of at least six digits (as the dump's address
// ranges), lengths in bytes; the run's bytes are those each file holds in its lines, and
// a run at the end covers each file to its end. Rows go out as runs end. A last row
// gives the number of runs, the bytes in them on each side and the verdict.
//
// Exit status: 0 same, 1 different, 2 trouble (the message on the error stream, or
// nothing when the reader of the output has gone), 130 interrupted (SIGINT, or Ctrl+C in
// a console), which ends the run at once, even in a read or a write that waits.
#pragma once

#include <QString>

class TConsoleOutput;

int RunReport(const QString& left, const QString& right, TConsoleOutput& out, TConsoleOutput& err);

// The exit statuses.
inline constexpr int kReportSame = 0;
inline constexpr int kReportDifferent = 1;
inline constexpr int kReportTrouble = 2;
inline constexpr int kReportInterrupted = 130;
