#include "BytePool.h"

#include "MemoryBudget.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kPairBytes = 2 * TBytePool::kBlockBytes;
constexpr std::size_t kPlainBlocks = 64;
} // namespace

TBytePool::~TBytePool()
{
    Clear();
}

void TBytePool::AddBlock()
{
    CheckMemoryBudget(2 * static_cast<std::int64_t>(kBlockBytes)); // a message, not a kill
    // Room in the lists first, so that nothing after the allocation can throw.
    FBlocks.reserve(FBlocks.size() + 1);
    if (FSpare) {
        FBlocks.push_back(static_cast<std::uint8_t*>(FChunks.back().Memory) + kBlockBytes);
        FSpare = false;
        return;
    }
    FChunks.reserve(FChunks.size() + 1);
    if (FBlocks.size() < kPlainBlocks) {
        // Below 64 MiB, plain blocks: a spare block would be a large part of a small
        // file's memory, and the page faults saved would be few.
        void* memory = ::operator new(kBlockBytes);
        FChunks.push_back({memory, false});
        FBlocks.push_back(static_cast<std::uint8_t*>(memory));
        return;
    }
    void* memory = ::operator new(kPairBytes, std::align_val_t{kPairBytes});
#ifdef __linux__
    ::madvise(memory, kPairBytes, MADV_HUGEPAGE); // a hint: failing it costs only speed
#endif
    FChunks.push_back({memory, true});
    FBlocks.push_back(static_cast<std::uint8_t*>(memory));
    FSpare = true;
}

void TBytePool::Clear() noexcept
{
    for (const TChunk& chunk : FChunks) {
        if (chunk.Pair) {
            ::operator delete(chunk.Memory, std::align_val_t{kPairBytes});
        } else {
            ::operator delete(chunk.Memory);
        }
    }
    std::vector<TChunk>().swap(FChunks);
    std::vector<std::uint8_t*>().swap(FBlocks);
    FSpare = false;
}

std::int64_t TBytePool::MemoryUsage() const noexcept
{
    std::int64_t bytes = 0;
    for (const TChunk& chunk : FChunks) {
        bytes += static_cast<std::int64_t>(chunk.Pair ? kPairBytes : kBlockBytes);
    }
    return bytes + static_cast<std::int64_t>(FBlocks.capacity() * sizeof(FBlocks[0]) +
                                             FChunks.capacity() * sizeof(FChunks[0]));
}
