// Stretches: anchors that need no chunk found once on each side.
//
// Data made mostly of runs of one value or of a short repeating pattern (disk images,
// firmware, memory dumps) has almost no chunk that is found once on each side, so the
// chunk anchors (AlignAnchors.h) miss it. Two other ways find where such data agrees:
// - ShiftStretches: where the two sides agree at one given shift (right position = left
//   position + shift), as a comparison by offsets sees it, whatever the bytes are. With
//   the shifts at the two ends of a gap, a gap whose edits replace bytes, or shift the
//   data once, is cut at each of its edits.
// - SeedStretches: over two ranges held in memory, where they agree at any shift. The
//   left side is sampled every kSeed bytes (kSeed bytes a sample), and every right
//   position is looked up; a sample found more than once on either side says nothing
//   about where it belongs and is dropped. Every equal stretch of 2 * kSeed bytes or more
//   holds a whole sample, so two edits that far apart are told apart.
// Both append verified stretches as pairs (AlignAnchors.h) of at most kMaxChunk bytes,
// so that KeepIncreasing chains them with chunk pairs alike. Pairs of one stretch do not
// overlap; pairs of different stretches may, so a walk clips each pair against the last
// one it took. Work is counted on the pace; memory is the pairs (16 bytes each) and, for
// SeedStretches, 16 bytes per sample.
#pragma once

#include "AlignAnchors.h"
#include "AlignPace.h"
#include "AlignWindow.h"

#include <cstdint>
#include <vector>

inline constexpr std::int64_t kSeed = 32;

// Equal stretches of at least minLen bytes with left in [l0, l1) and right at left +
// shift; [l0 + shift, l1 + shift) must lie inside the right input, and l1 and l1 + shift
// below kMaxChunkPos.
void ShiftStretches(TAlignWindow& left, TAlignWindow& right, std::int64_t l0, std::int64_t l1,
                    std::int64_t shift, std::int64_t minLen, TAlignPace& pace,
                    std::vector<TChunkPair>& out);

// Equal stretches of a[0, n) and b[0, m) at any shift, at least kSeed bytes long, found
// from unique samples; positions in the pairs are offset by aBase and bBase.
void SeedStretches(const std::uint8_t* a, std::int64_t n, std::int64_t aBase, const std::uint8_t* b,
                   std::int64_t m, std::int64_t bBase, TAlignPace& pace,
                   std::vector<TChunkPair>& out);
