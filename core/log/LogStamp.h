// TLogStamp: the local date and time of a log entry, to the second.
//
// Kept broken down as the clock gave it, so that the text of an entry made later
// (when a line of the log is painted) shows the time of the call, whatever the
// time zone does meanwhile.
#pragma once

#include <QString>
#include <cstdint>

struct TLogStamp
{
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    // The local clock now, milliseconds dropped.
    static TLogStamp Now();

    // Seconds since 1970-01-01 00:00:00 of this local date and time, counted as if
    // every day had 86400 seconds: equal for equal stamps, one apart for
    // consecutive seconds. For keeping stamps compactly.
    std::int64_t Key() const;
    static TLogStamp FromKey(std::int64_t key);

    friend bool operator==(const TLogStamp&, const TLogStamp&) = default;
};

// "2010年3月5日 9時7分2秒 ": the entry's prefix, numbers without leading zeros.
QString StampText(const TLogStamp& stamp);
