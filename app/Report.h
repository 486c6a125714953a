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
//
// RunAlignReport writes the list of differences instead, as the window 相違の一覧 finds
// it (Aligner.h): inserted, deleted and replaced blocks, the rest lined up again. Its
// forms:
// - Rows: one row per hunk, tab-separated as above, with its kind:
//     置換|挿入|削除  LEFT-ADDRESS  LEFT-LENGTH  RIGHT-ADDRESS  RIGHT-LENGTH
//   (an insertion's left address is where its bytes go in, a deletion's right one the
//   same), then the list's totals line: 合計, a tab and the totals the window shows.
// - Csv: the list as the window saves it as CSV (DiffListText.h).
// - Cmp: the comparison by offsets as the window saves it, in the form cmp -l prints
//   (OffsetListing.h); no alignment is needed for it.
// The files must be read by position, as the list reads them; a pipe or a character
// device (/dev/null) is read whole into memory first. The rows go out once the aligner's
// walk is through, as its last step may put the comparison by offsets in the list's
// place; up to 2^18 hunks are held until then, and a longer list is found a second time
// and written as it comes (AlignInto), so that the memory used stays bounded whatever
// the differences. No row is held as text. Exit statuses as above.
#pragma once

#include <QString>

class TConsoleOutput;

int RunReport(const QString& left, const QString& right, TConsoleOutput& out, TConsoleOutput& err);

enum class TReportForm
{
    Rows,
    Csv,
    Cmp
};

int RunAlignReport(const QString& left, const QString& right, TReportForm form, TConsoleOutput& out,
                   TConsoleOutput& err);

// The exit statuses.
inline constexpr int kReportSame = 0;
inline constexpr int kReportDifferent = 1;
inline constexpr int kReportTrouble = 2;
inline constexpr int kReportInterrupted = 130;
