// Aligned pages on Linux: mapped straight from the system, so that the memory is aligned
// without the allocator's help, may be backed by huge pages, and goes back to the system
// when it is given back.
#ifdef __linux__
#include "SystemPages.h"

#include <cstdint>
#include <sys/mman.h>

void* TakeAlignedPages(std::size_t bytes) noexcept
{
    // Twice the size is mapped and the unaligned ends are given back.
    void* mapped =
        ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(std::uintptr_t{bytes} - 1);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + 2 * bytes;
    if (end > aligned + bytes) {
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    }
    void* memory = reinterpret_cast<void*>(aligned);
    ::madvise(memory, bytes, MADV_HUGEPAGE); // a hint: failing it costs only speed
    return memory;
}

void GiveAlignedPages(void* memory, std::size_t bytes) noexcept
{
    ::munmap(memory, bytes);
}

#endif // __linux__
