#include "BytePool.h"

#include "MemoryBudget.h"

#include <new>

#ifdef __linux__
#include <cstdint>
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kPairBytes = 2 * TBytePool::kBlockBytes;

// A chunk of two blocks aligned to its size, or nullptr.
void* TakeChunk() noexcept
{
#ifdef __linux__
    // Straight from the system, so that the chunk is aligned without the allocator's
    // help and goes back to the system when the pane is cleared: twice the size is
    // mapped and the unaligned ends are given back.
    void* mapped =
        ::mmap(nullptr, 2 * kPairBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kPairBytes - 1) & ~(std::uintptr_t{kPairBytes} - 1);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + 2 * kPairBytes;
    if (end > aligned + kPairBytes) {
        ::munmap(reinterpret_cast<void*>(aligned + kPairBytes), end - (aligned + kPairBytes));
    }
    void* memory = reinterpret_cast<void*>(aligned);
    ::madvise(memory, kPairBytes, MADV_HUGEPAGE); // a hint: failing it costs only speed
    return memory;
#else
    return ::operator new (kPairBytes, std::align_val_t{kPairBytes}, std::nothrow);
#endif
}

void GiveChunk(void* memory) noexcept
{
#ifdef __linux__
    ::munmap(memory, kPairBytes);
#else
    ::operator delete (memory, std::align_val_t{kPairBytes});
#endif
}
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
    void* memory = TakeChunk();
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
        GiveChunk(chunk.Memory);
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
