// TBytePool: the memory that holds a pane's dump bytes, in blocks of 1 MiB.
//
// Blocks are taken two at a time from 2 MiB chunks aligned to 2 MiB, from the first
// block on, which the system may back with huge pages: filling hundreds of megabytes
// then costs a page fault every 2 MiB instead of every 4 KiB, which on some machines
// is most of a load's time. At most one block (1 MiB) is ever taken and unused.
//
// Blocks stay where they are until Clear; AddBlock either adds one block or throws
// std::bad_alloc and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TBytePool
{
public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    TBytePool() = default;
    ~TBytePool();
    TBytePool(const TBytePool&) = delete;
    TBytePool& operator=(const TBytePool&) = delete;

    std::size_t BlockCount() const noexcept { return FBlocks.size(); }
    std::uint8_t* Block(std::size_t i) const noexcept { return FBlocks[i]; }
    void AddBlock();
    void Clear() noexcept;
    // Bytes taken from the system, bookkeeping included.
    std::int64_t MemoryUsage() const noexcept;

private:
    struct TChunk
    {
        void* Memory; // 2 MiB aligned, two blocks
    };
    std::vector<std::uint8_t*> FBlocks;
    std::vector<TChunk> FChunks;
    bool FSpare = false; // the last chunk's second block is not handed out yet
};
