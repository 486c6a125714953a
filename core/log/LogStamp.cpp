#include "LogStamp.h"

#include "SystemClock.h"

#include <QDateTime>
#include <limits>

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (the civil-from-days inverse).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}
} // namespace

TLogStamp TLogStamp::Now()
{
    // A comparison stamps every line, so the local time is worked out once a second;
    // within a second the system clock alone decides.
    static std::int64_t cachedSecond = std::numeric_limits<std::int64_t>::min();
    static TLogStamp cached;
    // A coarse clock where the system has one: it may lag by a few milliseconds, which no
    // stamp to the second can show.
    const std::int64_t second = SecondsSinceEpoch();
    if (second != cachedSecond) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(second);
        const QDate d = now.date();
        const QTime t = now.time();
        cached = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
        cachedSecond = second;
    }
    return cached;
}

std::int64_t TLogStamp::Key() const
{
    // 64-bit throughout: a stamp is plain data, and an hour out of its range (which
    // the store then keeps as text) must not overflow on the way to finding that out.
    return DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) * 86400 +
           std::int64_t{Hour} * 3600 + std::int64_t{Minute} * 60 + Second;
}

TLogStamp TLogStamp::FromKey(std::int64_t key)
{
    std::int64_t days = key / 86400;
    std::int64_t secs = key % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    TLogStamp s;
    CivilFromDays(days, s.Year, s.Month, s.Day);
    s.Hour = static_cast<int>(secs / 3600);
    s.Minute = static_cast<int>(secs / 60 % 60);
    s.Second = static_cast<int>(secs % 60);
    return s;
}

QString StampText(const TLogStamp& s)
{
    return QString::number(s.Year) + u'年' + QString::number(s.Month) + u'月' +
           QString::number(s.Day) + QStringLiteral("日 ") + QString::number(s.Hour) + u'時' +
           QString::number(s.Minute) + u'分' + QString::number(s.Second) + QStringLiteral("秒 ");
}
