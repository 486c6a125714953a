// TFileBytes: the bytes of a file that a pane shows, read from the file where it lies.
//
// A pane does not copy a regular file: it keeps the file open (read-only, shared with
// nobody, as the load opened it) and reads its bytes by position, in blocks of 1 MiB,
// when they are needed; a few recent blocks are cached. The load reads the file once in
// order through the same stream and tells this object what it read (Loaded), which keeps
// a checksum of every block.
//
// The pane never shows bytes other than those loaded without saying so. Every block read
// again is checked against its checksum; a block that no longer matches, or that the
// file no longer holds whole (it was truncated), or whose read fails, is not given out
// (Bytes returns nullptr for it) and the file counts as changed from then on. Recheck
// compares the file's size, time and identity with those at the end of the load; a file
// renamed over or deleted keeps its old content, since the open handle still reads it.
//
// A block whose read does not come back within kReadBound (a hung mount) is not given out
// either, but the file does not count as changed for it: the block is asked for again
// the next time it is needed. While that read still waits, other blocks are not waited
// for at all (the stream refuses a second stuck read), so a pane over a hung file costs
// the window one wait of kReadBound, not one per block or per paint.
// A comparison must not take a slow block for a different one: with a waiting hook set
// (SetWaiting), a block read waits until it comes back, however long, and runs the hook
// between slices of the wait; false from the hook raises EAbort. Reads made while such a
// hook runs (paints in the event loop it pumps), of this file or any other, keep to the
// bound: a paint never waits without bound, and never pumps inside a paint.
// OnChanged is called once, the first time a change is seen; it may be called from a
// paint, so it must only note the change and act later.
//
// Single-threaded, like the pane that owns it (shared with the comparison that reads it).
#pragma once

#include "BlockSum.h"
#include "FileStream.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBufFileStream;

class TFileBytes
{
public:
    static constexpr int kBlockShift = 20;
    static constexpr std::int64_t kBlockBytes = std::int64_t{1} << kBlockShift;
    // How long a read of a block may keep the window waiting. A block comes from a
    // working disk or network in a few tens of milliseconds at worst (the load has just
    // read it, so usually from memory); 200 ms is several times that, and still short
    // enough that a click answered that late feels slow, not hung.
    static constexpr std::chrono::milliseconds kReadBound{200};

    explicit TFileBytes(std::unique_ptr<TBufFileStream> stream);
    ~TFileBytes();
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    // The stream that loads the file, and that reads it by position afterwards.
    TBufFileStream& Stream() const noexcept { return *FStream; }
    const QString& FileName() const;

    // The load read the next `length` bytes of the file, in order.
    void Loaded(const std::uint8_t* data, std::int64_t length);
    // The load is over: the file's state now is the one later checks compare with.
    void EndLoad();
    // Bytes loaded so far.
    std::int64_t Size() const noexcept { return FSize; }

    // The loaded bytes from pos on (0 <= pos < Size()): a pointer to them and, in `count`,
    // how many lie together there (to the end of pos's block), valid until four more
    // blocks have been read. nullptr when they cannot be given as loaded: then `count`
    // says how many from pos on cannot.
    const std::uint8_t* Bytes(std::int64_t pos, std::int64_t& count) const;

    // Compares the file's state with the one at the end of the load; true (and from then
    // on Changed()) when it was written, truncated or grown. Pointers that Bytes gave
    // before are invalid after it. The system is asked within kReadBound: a file system
    // that does not answer by then counts as no change, and sets `unsure`, as does a file
    // whose state was not known at the end of its load.
    bool Recheck(bool* unsure = nullptr);
    bool Changed() const noexcept { return FChanged; }
    // While set, block reads wait for the system as long as it takes, running `hook`
    // meanwhile (false from it raises EAbort); unset, they wait at most kReadBound.
    void SetWaiting(TWaitHook hook) { FWaiting = std::move(hook); }
    std::function<void()> OnChanged;
    // The checksum of the bytes loaded into block `block` (the last one in part).
    std::uint64_t LoadedSum(std::int64_t block) const { return ExpectedSum(block); }
    // The checksum of each block loaded, the last one (loaded in part) included, so that
    // a reader of the file through a handle of its own can tell the bytes loaded.
    std::vector<std::uint64_t> BlockSums() const
    {
        std::vector<std::uint64_t> sums = FSums;
        if (FOpenBlock.Length() > 0) {
            sums.push_back(FOpenBlock.Value());
        }
        return sums;
    }

private:
    struct TCached
    {
        std::int64_t Block = -1;
        std::int64_t Length = 0;
        std::uint64_t Used = 0;
        bool Good = false;
        std::shared_ptr<std::uint8_t[]> Data; // shared with a read that may outlive the wait
    };
    static constexpr int kCacheBlocks = 4;

    void MarkChanged() const;
    std::uint64_t ExpectedSum(std::int64_t block) const;
    TCached& Fetch(std::int64_t block) const;
    std::size_t LeastUsed() const;
    // The slot that holds the block, or kCacheBlocks.
    std::size_t Find(std::int64_t block) const;
    // Reads the block into `data`: what ReadAt says, patiently when a hook is set.
    std::int64_t Read(std::int64_t block, const std::shared_ptr<std::uint8_t[]>& data,
                      std::int64_t length) const;

    std::unique_ptr<TBufFileStream> FStream;
    std::int64_t FSize = 0;
    std::vector<std::uint64_t> FSums; // of every whole block loaded
    TBlockSum FOpenBlock;             // of the bytes loaded into the block after them
    TFileState FState;
    bool FStateKnown = false;
    mutable bool FChanged = false;
    mutable TCached FCache[kCacheBlocks];
    mutable std::uint64_t FClock = 0;
    mutable std::size_t FLast = 0;
    TWaitHook FWaiting;
};
