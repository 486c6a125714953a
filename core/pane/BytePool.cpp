#include "BytePool.h"

#include "MemoryBudget.h"
#include "SystemPages.h"

#include <new>

namespace {
constexpr std::size_t kPairBytes = 2 * TBytePool::kBlockBytes;
} // namespace

TBytePool::~TBytePool()
{
    Clear();
}

void TBytePool::AddBlock()
{
    // Room in the lists first, so that nothing after the allocation can throw.
    FBlocks.reserve(FBlocks.size() + 1);
    if (FSpare) {
        FBlocks.push_back(static_cast<std::uint8_t*>(FChunks.back().Memory) + kBlockBytes);
        FSpare = false;
        return;
    }
    FChunks.reserve(FChunks.size() + 1);
    // Only a new chunk takes memory: a message, not a kill, when it would run short.
    CheckMemoryBudget(static_cast<std::int64_t>(kPairBytes));
    void* memory = TakeAlignedPages(kPairBytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    FChunks.push_back({memory});
    FBlocks.push_back(static_cast<std::uint8_t*>(memory));
    FSpare = true;
}

void TBytePool::Clear() noexcept
{
    for (const TChunk& chunk : FChunks) {
        GiveAlignedPages(chunk.Memory, kPairBytes);
    }
    std::vector<TChunk>().swap(FChunks);
    std::vector<std::uint8_t*>().swap(FBlocks);
    FSpare = false;
}

std::int64_t TBytePool::MemoryUsage() const noexcept
{
    return static_cast<std::int64_t>(FChunks.size() * kPairBytes +
                                     FBlocks.capacity() * sizeof(FBlocks[0]) +
                                     FChunks.capacity() * sizeof(FChunks[0]));
}
