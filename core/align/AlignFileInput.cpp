/*
 * Reads one side of an alignment from a file and, once block sums are given, hands out only bytes
 * whose block matches its sum. The constructor opens the file and can check it against a stream
 * that already holds it; ExpectLoaded then fixes the size and the sums. ReadAt goes straight to
 * ReadSystem while there are no sums, and otherwise copies out of the two blocks that CheckedBlock
 * keeps.
 */
#include "AlignFileInput.h"

#include "BlockSum.h"
#include "FileBytes.h"

#include <cstring>

namespace {
constexpr int kBlockShift = TFileBytes::kBlockShift;
constexpr std::int64_t kBlockBytes = TFileBytes::kBlockBytes;
} // namespace

EFileChanged::EFileChanged(const QString& fileName)
    : Exception(QStringLiteral("ファイル %s は読み込んだ後で変更されました"), fileName),
      FFileName(fileName)
{}

TFileAlignInput::TFileAlignInput(const QString& fileName, const TFileStream* heldBy)
    : FStream(fileName, fmOpenReadExclusive, heldBy), FSize(FStream.Size())
{
    if (heldBy == nullptr) {
        return;
    }
    // The name may lead to another file by now, so the device and file identities are compared; a
    // state that cannot be read counts as a change.
    TFileState mine;
    TFileState held;
    if (!FStream.State(mine) || !heldBy->State(held) || mine.Device != held.Device ||
        mine.File != held.File) {
        throw EFileChanged(fileName);
    }
}

void TFileAlignInput::ExpectLoaded(std::int64_t size, std::vector<std::uint64_t> blockSums)
{
    if (FSize < size) {
        throw EFileChanged(FStream.FileName());
    }
    // A file that has grown is accepted, but reads end at the given size, so the last block keeps
    // the length its sum covers.
    FSize = size;
    FSums = std::move(blockSums);
}

std::int64_t TFileAlignInput::ReadSystem(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    // The aligner runs on a thread of its own, so it reads straight through the stream's
    // reader and may wait there; the system may give fewer bytes than asked before the end.
    std::int64_t got = 0;
    while (got < n) {
        const std::int64_t part = FStream.Reader()->ReadAt(pos + got, dst + got, n - got);
        if (part < 0) {
            throw EReadError(
                FormatText(QStringLiteral("ファイル %s は読み込めません"), FStream.FileName()));
        }
        // Zero means the end of the data: the short count is returned, and CheckedBlock treats it
        // as a change.
        if (part == 0) {
            break;
        }
        got += part;
    }
    return got;
}

const TFileAlignInput::TBlock& TFileAlignInput::CheckedBlock(std::int64_t index) const
{
    for (std::size_t i = 0; i < 2; ++i) {
        if (FBlocks[i].Index == index) {
            // A hit marks the other slot for replacement, so going back and forth between two
            // blocks rereads neither.
            FOlder = 1 - i;
            return FBlocks[i];
        }
    }
    TBlock& block = FBlocks[FOlder];
    block.Index = -1; // until its bytes are known to be those loaded
    const std::int64_t start = index << kBlockShift;
    const std::int64_t length = std::min(kBlockBytes, FSize - start);
    block.Bytes.resize(static_cast<std::size_t>(length));
    // The order matters: the index is checked before FSums is read, and the full length before the
    // bytes are summed.
    if (static_cast<std::size_t>(index) >= FSums.size() ||
        ReadSystem(start, block.Bytes.data(), length) != length ||
        TBlockSum::Of(block.Bytes.data(), length) != FSums[static_cast<std::size_t>(index)]) {
        throw EFileChanged(FStream.FileName());
    }
    block.Index = index;
    FOlder = 1 - FOlder;
    return block;
}

std::int64_t TFileAlignInput::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    n = std::min(n, FSize - pos);
    if (n <= 0 || pos < 0) {
        return 0;
    }
    if (FSums.empty()) {
        return ReadSystem(pos, dst, n);
    }
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t at = pos + done;
        const TBlock& block = CheckedBlock(at >> kBlockShift);
        const std::int64_t offset = at & (kBlockBytes - 1);
        const std::int64_t take =
            std::min(n - done, static_cast<std::int64_t>(block.Bytes.size()) - offset);
        std::memcpy(dst + done, block.Bytes.data() + offset, static_cast<std::size_t>(take));
        done += take;
    }
    return done;
}
