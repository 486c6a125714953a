/*
 * Serves byte ranges of a file from two places: a stream of its own, or the blocks a pane already
 * keeps. In the first, a read is clipped to the size, then goes straight to the system if there
 * are no sums, or else block by block through a two-slot cache that admits a block only after its
 * sum matches. The second borrows the pane's file for the length of one call and stops at the
 * first block it cannot get. Reads change the cache even though they are const, so one source must
 * not be read from two threads at once.
 */
#include "FileByteSource.h"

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

TFileByteSource::TFileByteSource(const QString& fileName, const TFileStream* heldBy)
    : FStream(std::make_unique<TFileStream>(fileName, fmOpenReadExclusive, heldBy)),
      FSize(FStream->Size())
{
    if (heldBy == nullptr) {
        return;
    }
    TFileState mine;
    TFileState held;
    // A state that cannot be had counts as a different file. Device and file number are compared
    // because the name alone may have moved to another file.
    if (!FStream->State(mine) || !heldBy->State(held) || mine.Device != held.Device ||
        mine.File != held.File) {
        throw EFileChanged(fileName);
    }
}

std::unique_ptr<TFileByteSource> TFileByteSource::Beside(const TFileStream& held, std::int64_t size,
                                                         std::vector<std::uint64_t> blockSums)
{
    std::unique_ptr<TFileByteSource> source(new TFileByteSource(held.AnotherReader()));
    // The size comes from the caller, not the system, so a file that has since shrunk is noticed
    // only when a block is read or CheckUnchanged is called.
    source->FSize = size;
    source->FSums = std::move(blockSums);
    return source;
}

void TFileByteSource::ExpectLoaded(std::int64_t size, std::vector<std::uint64_t> blockSums)
{
    // A longer file passes: bytes past the loaded size are never given out.
    if (FSize < size) {
        throw EFileChanged(FStream->FileName());
    }
    FSize = size;
    FSums = std::move(blockSums);
}

std::int64_t TFileByteSource::ReadSystem(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    // The aligner runs on a thread of its own, so it reads straight through the stream's
    // reader and may wait there; the system may give fewer bytes than asked before the end.
    std::int64_t got = 0;
    while (got < n) {
        const std::int64_t part = FStream->Reader()->ReadAt(pos + got, dst + got, n - got);
        if (part < 0) {
            throw EReadError(
                FormatText(QStringLiteral("ファイル %s は読み込めません"), FStream->FileName()));
        }
        if (part == 0) {
            break;
        }
        got += part;
    }
    return got;
}

const TFileByteSource::TBlock& TFileByteSource::CheckedBlock(std::int64_t index) const
{
    for (std::size_t i = 0; i < 2; ++i) {
        if (FBlocks[i].Index == index) {
            // FOlder names the slot to overwrite next, so a hit in slot 0 makes it 1.
            FOlder = 1 - i;
            return FBlocks[i];
        }
    }
    TBlock& block = FBlocks[FOlder];
    block.Index = -1; // until its bytes are known to be those loaded
    const std::int64_t start = index << kBlockShift;
    // The last block may be short: with 2,621,440 bytes, block 2 starts at 2,097,152 and has
    // 524,288.
    const std::int64_t length = std::min(kBlockBytes, FSize - start);
    block.Bytes.resize(static_cast<std::size_t>(length));
    // The order matters: the index is checked before FSums is used, and the bytes are read before
    // they are summed.
    if (static_cast<std::size_t>(index) >= FSums.size() ||
        ReadSystem(start, block.Bytes.data(), length) != length ||
        TBlockSum::Of(block.Bytes.data(), length) != FSums[static_cast<std::size_t>(index)]) {
        throw EFileChanged(FStream->FileName());
    }
    block.Index = index;
    FOlder = 1 - FOlder;
    return block;
}

std::int64_t TFileByteSource::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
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
        // Ten bytes at 1,048,570 take 6 from block 0 at this offset, then 4 from block 1 at offset
        // 0.
        const std::int64_t offset = at & (kBlockBytes - 1);
        const std::int64_t take =
            std::min(n - done, static_cast<std::int64_t>(block.Bytes.size()) - offset);
        std::memcpy(dst + done, block.Bytes.data() + offset, static_cast<std::size_t>(take));
        done += take;
    }
    return done;
}

void TFileByteSource::CheckUnchanged() const
{
    TFileState now;
    if (!FSums.empty() && (!FStream->State(now) || now.Size < FSize)) {
        throw EFileChanged(FStream->FileName());
    }
}

TShownFileSource::TShownFileSource(std::weak_ptr<TFileBytes> file, std::int64_t size)
    : FFile(std::move(file)), FSize(size)
{}

TByteRead TShownFileSource::Read(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    n = std::min(n, FSize - pos);
    if (n <= 0 || pos < 0) {
        return {};
    }
    const std::shared_ptr<TFileBytes> file = FFile.lock();
    if (!file) {
        return {0, n};
    }
    TByteRead read;
    while (read.Copied < n) {
        std::int64_t count = 0;
        const std::uint8_t* bytes = file->Bytes(pos + read.Copied, count);
        if (bytes == nullptr || count <= 0) {
            // At least 1, so that a failure with a count of 0 still reaches ReadAt as an error,
            // not as a short read.
            read.Unreadable = std::clamp<std::int64_t>(count, 1, n - read.Copied);
            break;
        }
        const std::int64_t take = std::min(count, n - read.Copied);
        std::memcpy(dst + read.Copied, bytes, static_cast<std::size_t>(take));
        read.Copied += take;
    }
    return read;
}

std::int64_t TShownFileSource::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    const TByteRead read = Read(pos, dst, n);
    // Bytes before the unreadable block may already be in dst when this raises.
    if (read.Unreadable > 0) {
        throw EReadError(QStringLiteral("ペインのファイルを読み込んだとおりに読めません"));
    }
    return read.Copied;
}

QString TShownFileSource::Name() const
{
    const std::shared_ptr<TFileBytes> file = FFile.lock();
    return file ? file->FileName() : QString();
}

void TShownFileSource::CheckUnchanged() const
{
    const std::shared_ptr<TFileBytes> file = FFile.lock();
    // A change already noted spares asking the system; a file the pane has let go of raises
    // nothing here.
    if (file && (file->Changed() || file->Recheck())) {
        throw EFileChanged(file->FileName());
    }
}
