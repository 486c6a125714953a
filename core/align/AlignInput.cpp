/*
 * Serves reads from bytes in memory, rejecting positions outside them first so that the remaining
 * count is above zero.
 */
#include "AlignInput.h"

#include <algorithm>
#include <cstring>

std::int64_t TMemoryAlignInput::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    const std::int64_t size = Size();
    if (n <= 0 || pos < 0 || pos >= size) {
        return 0;
    }
    const std::int64_t count = std::min(n, size - pos);
    std::memcpy(dst, FBytes.data() + pos, static_cast<std::size_t>(count));
    return count;
}
