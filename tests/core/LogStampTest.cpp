#include "LogStamp.h"

#include <QDate>
#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

TEST(LogStamp, StampTextHasNoLeadingZeros)
{
    const struct
    {
        TLogStamp Stamp;
        const char16_t* Text;
    } cases[] = {
        {{2010, 3, 5, 9, 7, 2}, u"2010年3月5日 9時7分2秒 "},
        {{2010, 3, 5, 0, 0, 0}, u"2010年3月5日 0時0分0秒 "},
        {{1999, 12, 31, 23, 59, 59}, u"1999年12月31日 23時59分59秒 "},
        {{2024, 10, 10, 10, 10, 10}, u"2024年10月10日 10時10分10秒 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StampText(c.Stamp), QString::fromUtf16(c.Text));
    }
}

// Each case is a second and the second after it, across the boundaries where a
// calendar sum is easiest to get wrong.
TEST(LogStamp, KeysOfConsecutiveSecondsDifferByOne)
{
    const struct
    {
        TLogStamp Before;
        TLogStamp After;
    } cases[] = {
        {{1969, 12, 31, 23, 59, 59}, {1970, 1, 1, 0, 0, 0}},
        {{2010, 3, 5, 9, 7, 59}, {2010, 3, 5, 9, 8, 0}},
        {{2010, 3, 5, 9, 59, 59}, {2010, 3, 5, 10, 0, 0}},
        {{2010, 4, 30, 23, 59, 59}, {2010, 5, 1, 0, 0, 0}},
        {{2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 0}},
        {{2024, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}},
        {{2024, 2, 29, 23, 59, 59}, {2024, 3, 1, 0, 0, 0}},
        {{2023, 2, 28, 23, 59, 59}, {2023, 3, 1, 0, 0, 0}},
        {{1900, 2, 28, 23, 59, 59}, {1900, 3, 1, 0, 0, 0}},
        {{2000, 2, 28, 23, 59, 59}, {2000, 2, 29, 0, 0, 0}},
        {{2100, 2, 28, 23, 59, 59}, {2100, 3, 1, 0, 0, 0}},
    };
    EXPECT_EQ((TLogStamp{1970, 1, 1, 0, 0, 0}.Key()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(StampText(c.Before).toStdString());
        EXPECT_EQ(c.After.Key(), c.Before.Key() + 1);
        EXPECT_EQ(TLogStamp::FromKey(c.Before.Key()), c.Before);
        EXPECT_EQ(TLogStamp::FromKey(c.After.Key()), c.After);
    }
}

// A stamp is plain data: fields far out of range still give the exact sum, with no
// overflow on the way (the store then finds that the key does not give the stamp back
// and keeps the entry as text).
TEST(LogStamp, KeyOfFieldsOutOfRangeIsExact)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct
    {
        int Hour;
        int Minute;
        int Second;
    } cases[] = {
        {50336003, 0, 0},
        {kMax, kMax, kMax},
        {kMin, kMin, kMin},
        {0, kMax, 0},
        {-1, 0, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Hour << ":" << c.Minute << ":" << c.Second);
        const TLogStamp stamp{1970, 1, 1, c.Hour, c.Minute, c.Second};
        EXPECT_EQ(stamp.Key(), std::int64_t{c.Hour} * 3600 + std::int64_t{c.Minute} * 60 + c.Second);
        EXPECT_NE(TLogStamp::FromKey(stamp.Key()), stamp);
    }
}

// Random days over a few centuries against QDate's own day count.
TEST(LogStamp, KeyMatchesCalendarDayCount)
{
    std::mt19937_64 rng(20100305);
    std::uniform_int_distribution<std::int64_t> day(-100000, 100000);
    std::uniform_int_distribution<int> second(0, 86399);
    const QDate epoch(1970, 1, 1);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t n = day(rng);
        const int s = second(rng);
        const QDate date = epoch.addDays(n);
        const TLogStamp stamp{date.year(), date.month(), date.day(), s / 3600, s / 60 % 60, s % 60};
        ASSERT_EQ(stamp.Key(), n * 86400 + s) << date.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(TLogStamp::FromKey(stamp.Key()), stamp);
    }
}

} // namespace
