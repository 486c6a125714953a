// Memory straight from the system, aligned to its own size, for the pools that hold a
// file's bytes. A port provides TakeAlignedPages and GiveAlignedPages in a file of its
// own: SystemPagesLinux.cpp maps the pages itself (huge pages when it can, and the
// memory goes back to the system at once); SystemPagesPortable.cpp, which every other
// system builds (Windows among them), uses the standard library's aligned allocation.
#pragma once

#include <cstddef>

// `bytes` (a power of two) of memory aligned to `bytes`, or nullptr when the system has
// none to give. Never throws.
void* TakeAlignedPages(std::size_t bytes) noexcept;

// Gives back what TakeAlignedPages(bytes) returned, with the same `bytes`.
void GiveAlignedPages(void* memory, std::size_t bytes) noexcept;
