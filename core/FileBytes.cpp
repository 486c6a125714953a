#include "FileBytes.h"

#include "BufStream.h"
#include "MemoryBudget.h"

#include <algorithm>

TFileBytes::TFileBytes(std::unique_ptr<TBufFileStream> stream) : FStream(std::move(stream)) {}

TFileBytes::~TFileBytes() = default;

const QString& TFileBytes::FileName() const
{
    return FStream->FileName();
}

void TFileBytes::Loaded(const std::uint8_t* data, std::int64_t length)
{
    while (length > 0) {
        const std::int64_t room = kBlockBytes - (FSize & (kBlockBytes - 1));
        if (room == kBlockBytes && PaneBlockAllocationHook) {
            PaneBlockAllocationHook(); // a new block to keep a record of
        }
        const std::int64_t n = std::min(room, length);
        FOpenBlock.Add(data, n);
        FSize += n;
        data += n;
        length -= n;
        if (n == room) {
            FSums.push_back(FOpenBlock.Value());
            FOpenBlock = TBlockSum();
        }
    }
}

void TFileBytes::EndLoad()
{
    FStateKnown = FStream->State(FState);
}

std::uint64_t TFileBytes::ExpectedSum(std::int64_t block) const
{
    return static_cast<std::size_t>(block) < FSums.size() ? FSums[static_cast<std::size_t>(block)]
                                                          : FOpenBlock.Value();
}

void TFileBytes::MarkChanged() const
{
    if (FChanged) {
        return;
    }
    FChanged = true;
    if (OnChanged) {
        OnChanged();
    }
}

TFileBytes::TCached& TFileBytes::Fetch(std::int64_t block) const
{
    const std::int64_t length = std::min(kBlockBytes, FSize - (block << kBlockShift));
    // The block read last is asked for again most of the time (a line after another).
    TCached* hit = FCache[FLast].Block == block ? &FCache[FLast] : nullptr;
    for (std::size_t i = 0; hit == nullptr && i < kCacheBlocks; ++i) {
        if (FCache[i].Block == block) {
            hit = &FCache[i];
            FLast = i;
        }
    }
    // A block still being loaded grows: read it again once it holds more.
    if (hit != nullptr && hit->Length == length) {
        hit->Used = ++FClock;
        return *hit;
    }
    if (hit == nullptr) {
        FLast = 0;
        for (std::size_t i = 1; i < kCacheBlocks; ++i) {
            if (FCache[i].Used < FCache[FLast].Used) {
                FLast = i;
            }
        }
        hit = &FCache[FLast];
    }
    TCached& c = *hit;
    if (!c.Data) {
        c.Data = std::make_shared_for_overwrite<std::uint8_t[]>(kBlockBytes);
    }
    c.Block = block;
    c.Length = length;
    c.Used = ++FClock;
    const std::int64_t got = FStream->ReadAt(block << kBlockShift, c.Data, length, kReadBound);
    if (got == TFileStream::kReadStuck) {
        // The buffer is the read's until it ends. Nothing says the file changed: the
        // block is unreadable for now and is read again when it is next needed.
        c.Data.reset();
        c.Block = -1;
        c.Good = false;
        return c;
    }
    c.Good = got == length && TBlockSum::Of(c.Data.get(), length) == ExpectedSum(block);
    if (!c.Good) {
        MarkChanged();
    }
    return c;
}

const std::uint8_t* TFileBytes::Bytes(std::int64_t pos, std::int64_t& count) const
{
    if (pos < 0 || pos >= FSize) {
        count = 0;
        return nullptr;
    }
    const std::int64_t block = pos >> kBlockShift;
    const std::int64_t offset = pos & (kBlockBytes - 1);
    const TCached& c = Fetch(block);
    count = c.Length - offset;
    return c.Good ? c.Data.get() + offset : nullptr;
}

bool TFileBytes::Recheck()
{
    TFileState now;
    if (!FChanged && FStateKnown && (!FStream->State(now) || !(now == FState))) {
        // Blocks read before the change are read and checked again, so that the pane
        // shows which of its lines the file no longer holds.
        for (TCached& c : FCache) {
            c.Block = -1;
        }
        MarkChanged();
    }
    return FChanged;
}
