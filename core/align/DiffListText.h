// The list of differences as text: the columns a window shows for each hunk, the line
// that totals them, and the list written out as plain text or CSV.
//
// A hunk's row: its kind (置換, 挿入, 削除), the left address and length, the right
// address and length, and up to kFirstBytes bytes of each side's part, as dump cells
// ("4D 5A 90"). Addresses read as the dump's do, lengths in decimal bytes. An insertion
// has no left bytes and its left address is where the bytes go in; a deletion the same
// on the right.
//
// The inputs are read for the first bytes only; their failures (EReadError) pass through.
#pragma once

#include "AlignHunk.h"
#include "AlignPace.h"
#include "ByteSource.h"
#include "Stop.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QIODevice;

inline constexpr int kDiffListColumns = 7;
inline constexpr int kFirstBytes = 8;

enum class TDiffListColumn
{
    Kind,
    LeftAddress,
    LeftLength,
    RightAddress,
    RightLength,
    LeftBytes,
    RightBytes
};

// The title of a column.
QString DiffListTitle(int column);
// One field of a hunk's row; the bytes columns read their side.
QString DiffListField(const THunk& hunk, int column, const TByteSource& left,
                      const TByteSource& right);
// Up to kFirstBytes bytes from pos (at most len of them) as dump cells, or "" for none.
QString FirstBytesText(const TByteSource& input, std::int64_t pos, std::int64_t len);

// What the totals say: "相違はありません" for equal files, otherwise the number of hunks
// by kind, the bytes that differ, the share of the files that agrees, and whether the
// files are the same data shifted by insertions and deletions only.
QString DiffListTotalsText(const TAlignTotals& totals);
// The share as a percentage: two decimals cut (never rounded up to 100), "100" whole.
QString AgreePercentText(double share);

enum class TDiffListFormat
{
    // Tab-separated lines with the system's line breaks, the totals last: for reading,
    // and for pasting into a spreadsheet.
    Text,
    // UTF-8 with a byte-order mark (so that spreadsheets take it as UTF-8), comma-
    // separated, CR LF line breaks, fields quoted where they need it; no totals.
    Csv
};

// Writes the column titles, then a line per hunk. Unlike the window's columns, every
// hexadecimal value written carries "0x" ("0x0E0000", "0x28 0x5A") and its column's title
// says "(hex)", so that a spreadsheet that opens the file or takes the pasted text keeps
// the values as text instead of reading "0E0000" or "004000" as a number. progress is
// called with (rows written, rows) every few thousand rows and may throw to end the
// writing; a set stop ends it and returns false. A failed write raises EWriteError with
// the device's reason.
bool WriteDiffList(QIODevice& out, TDiffListFormat form, const std::vector<THunk>& hunks,
                   const TAlignTotals& totals, const TByteSource& left, const TByteSource& right,
                   const TAlignProgress& progress, const TStop& stop);

// The same writing a row at a time, for a list handed over a hunk at a time (AlignInto):
// the titles on construction, each row as it comes (written out in pieces), the totals
// (Text only) and the rest at End. A failed write raises EWriteError.
class TDiffListWriter
{
public:
    TDiffListWriter(QIODevice& out, TDiffListFormat form, const TByteSource& left,
                    const TByteSource& right);
    void Row(const THunk& hunk);
    void End(const TAlignTotals& totals);

private:
    void Line(const QStringList& fields);
    void Flush();

    QIODevice& FOut;
    TDiffListFormat FForm;
    const TByteSource& FLeft;
    const TByteSource& FRight;
    QByteArray FBuffer;
    QStringList FFields;
};

// Writes bytes to a device, or raises EWriteError with the device's reason.
void WriteAll(QIODevice& out, const char* data, std::int64_t n);
