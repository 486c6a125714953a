// The differences of the comparison by offsets, one line per differing byte, in the
// form `cmp -l` prints, so that other tools and scripts can take the program's result:
//
//   OFFSET LEFT RIGHT
//
// OFFSET counts from 1 in decimal, right-aligned to the number of digits of the shorter
// file's length; LEFT and RIGHT are the two bytes in octal, right-aligned to three
// characters; one space between fields, "\n" after each line on every system. Only the
// length both files have is compared: what one file holds past the other's end is
// not listed.
#pragma once

#include "AlignPace.h"
#include "ByteSource.h"
#include "Stop.h"

#include <cstdint>

class QIODevice;

// Writes the lines for left and right. progress is called with (bytes compared, common
// length) between blocks; a set stop ends the writing and returns false. Read failures
// of the inputs pass through; a failed write raises EWriteError with the device's reason.
bool WriteOffsetDifferences(QIODevice& out, const TByteSource& left, const TByteSource& right,
                            const TAlignProgress& progress, const TStop& stop);
