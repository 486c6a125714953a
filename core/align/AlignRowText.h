// The aligned dump's rows as text: the pieces a view paints, the line a copy writes and
// what a screen reader says.
//
// A row reads: the left address, the left side's 16 cells and its 16 characters, the
// kind mark, then the same for the right side. A cell is a byte as two hexadecimal
// digits, or "--" where the side has a gap (the other side has a byte there and this one
// none), or blank past both sides' bytes. A character is the byte when it is printable
// ASCII, "." when it is not, blank over a gap. A side whose bytes could not be read
// shows "??" cells, which no byte gives.
//
// The kind mark says what the row is without colour: "=" equal, "≠" replaced, "+"
// inserted (bytes only on the right), "-" deleted (bytes only on the left).
#pragma once

#include "AlignRows.h"

#include <QString>
#include <cstdint>
#include <vector>

// What a piece of a row is, for its colour.
enum class TAlignPieceRole : std::uint8_t
{
    Address,
    Same,   // a byte (or its character) that the other side has too, in the same place
    Differ, // a byte the other side has otherwise, or not at all
    Gap,    // a place where this side has no byte and the other side has one
    Unread, // a byte that could not be read
    Kind,   // the kind mark
    Blank   // spaces between the parts, and cells past both sides' bytes
};

struct TAlignPiece
{
    QString Text;
    TAlignPieceRole Role = TAlignPieceRole::Blank;
};

// The kind mark of a row.
QString AlignKindMark(TAlignRowKind kind);

// The digits an address takes for files of these sizes: 6 at least, as the dump's.
int AlignAddressDigits(std::int64_t leftSize, std::int64_t rightSize);

// The row's pieces in order, neighbours with the same role joined. `left` holds the
// row's LeftCount bytes of the left file, `right` its RightCount bytes of the right one;
// nullptr for a side that could not be read.
void AlignRowPieces(const TAlignRow& row, const std::uint8_t* left, const std::uint8_t* right,
                    int addressDigits, std::vector<TAlignPiece>& out);
// The row as one line of text (the pieces joined, without trailing blanks).
QString AlignRowLine(const TAlignRow& row, const std::uint8_t* left, const std::uint8_t* right,
                     int addressDigits);
// What a screen reader says of the row: its kind, then each side's address and bytes,
// a gap said as a gap of so many bytes.
QString AlignRowSpoken(const TAlignRow& row, const std::uint8_t* left, const std::uint8_t* right);
