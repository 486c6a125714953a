// The small interfaces over what each system does its own way: each system's file must
// give what the header promises.
#include "SystemClock.h"
#include "SystemPages.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Aligned to their own size (the pool's blocks rely on it for huge pages), writable end
// to end, and each its own; several at once so that a wrong trim of the mapping's ends
// would overlap them or cut one short.
TEST(SystemPages, AlignedToTheirSizeWritableAndSeparate)
{
    for (const std::size_t bytes : {std::size_t{4096}, std::size_t{2} << 20}) {
        SCOPED_TRACE(bytes);
        void* pages[3] = {};
        for (void*& memory : pages) {
            memory = TakeAlignedPages(bytes);
            ASSERT_NE(memory, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % bytes, 0u);
            std::memset(memory, 0xA5, bytes);
        }
        for (int i = 0; i < 3; ++i) {
            const auto* first = static_cast<const unsigned char*>(pages[i]);
            EXPECT_EQ(first[0], 0xA5);
            EXPECT_EQ(first[bytes - 1], 0xA5);
            for (int j = i + 1; j < 3; ++j) {
                const auto a = reinterpret_cast<std::uintptr_t>(pages[i]);
                const auto b = reinterpret_cast<std::uintptr_t>(pages[j]);
                EXPECT_TRUE(a + bytes <= b || b + bytes <= a);
            }
        }
        for (void* memory : pages) {
            GiveAlignedPages(memory, bytes);
        }
    }
}

// Seconds, counted from the epoch in UTC: the clock may lag by a tick, never lead.
TEST(SystemClock, ReadsTheWallClockInSeconds)
{
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    const std::int64_t seconds = SecondsSinceEpoch();
    const std::int64_t after = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(seconds, before - 1);
    EXPECT_LE(seconds, after);
}

} // namespace
