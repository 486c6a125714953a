// Align: how the right side is the left one with blocks replaced, inserted and deleted.
//
// Where a plain comparison by offsets sees every later line differ after one inserted
// byte, the aligner finds the edit and lines the rest up again. In time close to linear
// in the size:
// 1. The equal prefix and suffix are skipped, block by block.
// 2. A small middle is diffed exactly (TGapDiff).
// 3. Otherwise the middle is walked at its shift as a gap is in step 5 below: most pairs
//    are one file edited in places, and the walk passes each edit where it is, reading
//    each byte once. Where the walk cannot pass (data moved far, or unrelated), the rest
//    of both middles is cut into content-defined chunks (AlignChunker.h); chunks found
//    once on each side, in the same order, become anchors (AlignAnchors.h).
// 4. Each anchor is checked byte for byte (a hash match that does not hold is dropped).
//    The stretch between two anchors is extended byte by byte from both ends; what is
//    left is diffed exactly when it is small enough for the bounds.
// 5. A gap too large or too different for that is walked at its shift: equal bytes are
//    matches whatever they are (runs of zeros, a repeated pattern), and at each
//    difference a search finds where the sides agree again, at the walk's shift or any
//    other within 64 KiB (AlignResync.h); the bytes before that are diffed exactly, or
//    are one hunk at once when the two sides share no run of 8 bytes. What the walk
//    cannot pass is cut again, more finely (AlignStretch.h: equal stretches at the gap's
//    two shifts, samples found once on each side when the gap fits in memory, smaller
//    chunks when it does not), and each smaller gap is settled the same way, at most
//    three levels deep. Only what is still too large after that is one replacement (or
//    an insertion or deletion when one side is empty).
// 6. Hunks closer than JoinBelow equal bytes are joined (JoinNearHunks), as the walk
//    makes them.
// 7. The list is never worse than the comparison by offsets (AlignOffset.h): when it
//    says that more bytes differ than that comparison does plus the difference in size
//    (its runs joined as the list's hunks are), the comparison by offsets is the list.
// So every hunk list rebuilds the right side from the left exactly; bounds only make a
// list coarser, never wrong, and never let the run stall.
//
// Memory: two read windows (WindowBytes each), the exact diff's copies of a gap (at most
// 2 * GapLimit), 16 bytes per chunk on each side while anchors are found and 8 more
// per pair of chunks found on both sides while they are put in order, 16 bytes per
// anchor after that (and per stretch piece of up to 64 KiB and per unique sample of a gap
// cut again, for at most three levels of gaps at once; a gap cut into smaller chunks gets
// at most 2^18 of them a side), for the walk two copies of at most 64 KiB and the
// searches' table (AlignResync.h: 20 bytes a slot, at most 2^18 slots), 40 bytes for
// each of at most 256 hunks on their way to the joins, and 40 bytes per hunk of the
// result (the comparison by offsets, when it is the list, included; AlignInto holds at
// most keepMost of them). Never a whole file.
//
// Runs in the caller's thread (the windows put it on a worker). `progress` is called
// with (done, total) at least every few milliseconds of work; `stop` is read often
// enough that a set flag ends the call within a few milliseconds of work, returning
// no value. Exceptions of the inputs (a failed read) and std::bad_alloc pass through.
#pragma once

#include "AlignHunk.h"
#include "AlignPace.h"
#include "ByteSource.h"
#include "Stop.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct TAlignOptions
{
    // Bytes each side's read window holds (at least 256 KiB).
    std::int64_t WindowBytes = std::int64_t{4} << 20;
    // A middle no longer than this on both sides is first diffed exactly as a whole.
    std::int64_t DirectLimit = std::int64_t{64} << 10;
    // A gap between anchors longer than this on either side is not diffed exactly.
    std::int64_t GapLimit = std::int64_t{1} << 20;
    // An exact diff that needs more inserted plus deleted bytes than this gives up.
    std::int64_t EditLimit = 4096;
    // Work all exact diffs of one run may take together: BudgetBase plus BudgetPerByte
    // for each byte of the two files (diagonals searched and bytes compared).
    std::int64_t BudgetBase = std::int64_t{1} << 26;
    std::int64_t BudgetPerByte = 4;
    // Chunks: 2^ChunkBits bytes between cut points on average past the least length;
    // 0 picks it from the size (64 bytes for small files, growing to 4 KiB from 512 MiB).
    int ChunkBits = 0;
    // The middle is first walked at its shift, before any anchor is looked for (step 3
    // below comes only where the walk cannot pass); false looks for anchors at once.
    bool WalkFirst = true;
    // Hunks with fewer equal bytes than this between them are joined into one
    // (JoinNearHunks), so that a replaced block of binary data is one hunk, not one for
    // each run between the bytes it agrees on by chance; 0 keeps each hunk the exact diff
    // finds (the fewest edits, for the tests that check them).
    std::int64_t JoinBelow = 8;
};

// What a run found on its way, for benchmarks and logs.
struct TAlignStats
{
    std::int64_t Prefix = 0; // bytes equal at the start
    std::int64_t Suffix = 0; // bytes equal at the end
    std::int64_t LeftChunks = 0;
    std::int64_t RightChunks = 0;
    std::int64_t UniquePairs = 0;  // chunks found once on each side
    std::int64_t Anchors = 0;      // pairs kept in order
    std::int64_t FalseAnchors = 0; // anchors whose bytes did not agree
    std::int64_t ExactGaps = 0;    // gaps settled by the exact diff
    std::int64_t CoarseGaps = 0;   // gaps reported whole because of a bound
    std::int64_t OffsetLists = 0;  // 1 when the comparison by offsets was the better list
    std::int64_t TableBytes = 0;   // the most bytes the anchor tables held at once
};

std::optional<std::vector<THunk>> Align(const TByteSource& left, const TByteSource& right,
                                        const TAlignProgress& progress, const TStop& stop,
                                        const TAlignOptions& options = TAlignOptions(),
                                        TAlignStats* stats = nullptr);

// Takes each hunk of the list, in order.
using TAlignSink = std::function<void(const THunk&)>;

// The same list, handed to `sink` a hunk at a time instead of held whole, for a list that
// may be larger than memory: the list's totals are returned. Whether the comparison by
// offsets is the list is known only at the end of the walk, so up to keepMost hunks are
// held until then (40 bytes each); a longer list that stays the aligner's own is made a
// second time, each hunk handed over as it comes (progress is called in the first run
// only). The sink may throw to end the run; its exceptions pass through.
std::optional<TAlignTotals> AlignInto(const TByteSource& left, const TByteSource& right,
                                      const TAlignSink& sink, const TAlignProgress& progress,
                                      const TStop& stop, std::int64_t keepMost,
                                      const TAlignOptions& options = TAlignOptions(),
                                      TAlignStats* stats = nullptr);
