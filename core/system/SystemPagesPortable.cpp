// Aligned pages on every system but Linux: the standard library's aligned allocation.
#ifndef __linux__
#include "SystemPages.h"

#include <new>

void* TakeAlignedPages(std::size_t bytes) noexcept
{
    return ::operator new (bytes, std::align_val_t{bytes}, std::nothrow);
}

void GiveAlignedPages(void* memory, std::size_t bytes) noexcept
{
    ::operator delete (memory, std::align_val_t{bytes});
}

#endif // !__linux__
