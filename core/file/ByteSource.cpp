/*
 * Reads memory by position, and turns a read that raises into a count of unreadable bytes.
 */
#include "ByteSource.h"

#include "Exception.h"

#include <algorithm>
#include <cstring>

TByteRead TByteSource::Read(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    try {
        return {ReadAt(pos, dst, n), 0};
    } catch (const Exception&) {
        // With Size 100, pos 90 and n 20 this gives 10; past the end, or for a negative n, it
        // gives 0.
        return {0, std::clamp<std::int64_t>(Size() - std::max<std::int64_t>(pos, 0), 0,
                                            std::max<std::int64_t>(n, 0))};
    }
}

std::int64_t TMemoryByteSource::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    const std::int64_t size = Size();
    if (n <= 0 || pos < 0 || pos >= size) {
        return 0;
    }
    const std::int64_t count = std::min(n, size - pos);
    std::memcpy(dst, FBytes.data() + pos, static_cast<std::size_t>(count));
    return count;
}
