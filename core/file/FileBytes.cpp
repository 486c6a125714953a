#include "FileBytes.h"

#include "BufStream.h"
#include "Exception.h"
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
    bool late = false;
    FStateKnown = FStream->StateWithin(FState, kReadBound, late);
    FStream->Share();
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

std::size_t TFileBytes::LeastUsed() const
{
    std::size_t least = 0;
    for (std::size_t i = 1; i < kCacheBlocks; ++i) {
        if (FCache[i].Used < FCache[least].Used) {
            least = i;
        }
    }
    return least;
}

std::size_t TFileBytes::Find(std::int64_t block) const
{
    // The block read last is asked for again most of the time (a line after another).
    for (std::size_t i = FLast, n = 0; n < kCacheBlocks; i = (i + 1) % kCacheBlocks, ++n) {
        if (FCache[i].Block == block) {
            return i;
        }
    }
    return kCacheBlocks;
}

namespace {
// Set while a patient read runs its hook. The hook runs the event loop, and a paint there
// that waited patiently too would run the event loop inside a paint: every read made
// meanwhile, of any file, keeps to the bound.
thread_local bool tInPatientWait = false;
} // namespace

std::int64_t TFileBytes::Read(std::int64_t block, const std::shared_ptr<std::uint8_t[]>& data,
                              std::int64_t length) const
{
    const std::int64_t pos = block << kBlockShift;
    if (!FWaiting || tInPatientWait) {
        return FStream->ReadAt(pos, data, length, kReadBound);
    }
    const TWaitHook hook = FWaiting; // the hook may outlive a SetWaiting made in its pumps
    const std::int64_t got = FStream->ReadAt(pos, data, length, [&hook] {
        tInPatientWait = true;
        struct TReset
        {
            ~TReset() { tInPatientWait = false; }
        } reset;
        return hook();
    });
    if (got == TFileStream::kReadStuck) {
        throw EAbort(QString()); // the wait was stopped; the buffer is the read's until it ends
    }
    return got;
}

TFileBytes::TCached& TFileBytes::Fetch(std::int64_t block) const
{
    const std::int64_t length = std::min(kBlockBytes, FSize - (block << kBlockShift));
    std::size_t at = Find(block);
    // A block still being loaded grows: read it again once it holds more.
    if (at < kCacheBlocks && FCache[at].Length == length) {
        FLast = at;
        FCache[at].Used = ++FClock;
        return FCache[at];
    }
    if (at == kCacheBlocks) {
        at = LeastUsed();
    }
    // The slot stays empty while its read waits: a patient wait runs the event loop, whose
    // paints read other blocks through this object meanwhile.
    std::shared_ptr<std::uint8_t[]> data = std::move(FCache[at].Data);
    FCache[at] = TCached{};
    FCache[at].Used = ++FClock;
    if (!data) {
        data = std::make_shared_for_overwrite<std::uint8_t[]>(kBlockBytes);
    }
    const std::int64_t got = Read(block, data, length);
    if (FCache[at].Data || FCache[at].Block != -1) {
        at = LeastUsed(); // the wait's paints took this slot
    }
    FLast = at;
    TCached& c = FCache[at];
    c = TCached{block, length, ++FClock, false, nullptr};
    if (got == TFileStream::kReadStuck) {
        // The buffer is the read's until it ends. Nothing says the file changed: the
        // block is unreadable for now and is read again when it is next needed.
        c.Block = -1;
        return c;
    }
    c.Data = std::move(data);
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

bool TFileBytes::Recheck(bool* unsure)
{
    if (unsure != nullptr) {
        *unsure = !FStateKnown;
    }
    if (FChanged || !FStateKnown) {
        return FChanged;
    }
    TFileState now;
    bool late = false;
    const bool known = FStream->StateWithin(now, kReadBound, late);
    if (late) {
        // The file system does not answer: nothing says the file changed, nor that it
        // did not.
        if (unsure != nullptr) {
            *unsure = true;
        }
        return false;
    }
    if (!known || !(now == FState)) {
        // Blocks read before the change are read and checked again, so that the pane
        // shows which of its lines the file no longer holds.
        for (TCached& c : FCache) {
            c.Block = -1;
        }
        MarkChanged();
    }
    return FChanged;
}
