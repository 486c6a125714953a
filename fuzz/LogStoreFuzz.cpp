// TLogStore against a plain list of rows whose text is written out the long way.
//
// Input: a session of records (single or in bursts, with lines that run on, jump, go
// past 32-bit offsets or wrap, under stamps that stay, tick, jump decades or leave the
// calendar), plain entries with breaks in them, and edits anywhere including the
// heading and past the end. Every step is checked near where it acted; the whole log
// is compared at the end.
#include "FuzzInput.h"
#include "LogStore.h"
#include "PlainLog.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

QString Q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Lines run on past the largest number into the smallest, as the store's own
// arithmetic does; what matters is that nothing in the store overflows on the way.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}


void CheckRow(const TLogStore& store, const TPlainLog& plain, std::int64_t r)
{
    if (r >= 0 && r <= plain.Last()) {
        FUZZ_CHECK_TEXT(store.RowText(r), plain.Row(r));
    }
}

void CheckAll(const TLogStore& store, const TPlainLog& plain)
{
    FUZZ_CHECK(store.RowCount() == plain.Last() + 1);
    for (std::int64_t r = 0; r <= plain.Last(); ++r) {
        CheckRow(store, plain, r);
    }
    FUZZ_CHECK(store.RowText(-1).isEmpty());
    FUZZ_CHECK(store.RowText(plain.Last() + 1).isEmpty());
}

// Stamps the clock could give, and a few it could not (a leap second, dates and times
// out of the calendar, years far from ours).
TLogStamp OddStamp(TFuzzInput& in)
{
    static const TLogStamp kStamps[] = {
        {2010, 3, 5, 9, 7, 2},        {2016, 12, 31, 23, 59, 60},  {2024, 2, 29, 23, 59, 59},
        {2023, 2, 29, 0, 0, 0},       {1970, 1, 1, 0, 0, 0},       {1969, 12, 31, 23, 59, 59},
        {1, 1, 1, 0, 0, 0},           {0, 0, 0, 0, 0, 0},          {2024, 13, 1, 0, 0, 0},
        {2024, 4, 31, 24, 60, 61},    {-4713, 11, 24, 12, 0, 0},   {9999, 12, 31, 23, 59, 59},
        {2100, 2, 28, 23, 59, 59},    {2000, 2, 29, 12, 30, 30},   {275760, 9, 13, 0, 0, 0},
        {2038, 1, 19, 3, 14, 8},
    };
    TLogStamp s = kStamps[in.Byte() % std::size(kStamps)];
    if (in.Byte() % 4 == 0) {
        // Any field, any value: stamps are plain data and the store must cope.
        const int field = in.Byte() % 6;
        const auto value = in.Byte() & 1 ? static_cast<int>(static_cast<std::int16_t>(in.Bits(2)))
                                         : static_cast<int>(static_cast<std::int32_t>(in.Bits(4)));
        int* fields[] = {&s.Year, &s.Month, &s.Day, &s.Hour, &s.Minute, &s.Second};
        *fields[field] = value;
    }
    return s;
}

// A small alphabet that covers breaks of every kind, wide characters and a lone
// surrogate.
QString SomeText(TFuzzInput& in)
{
    static const char16_t* const kPieces[] = {u"a", u"日本", u"\r\n", u"\n", u"\r",
                                              u" ", u"",   u"\xD800", u"xyz0123456789"};
    QString s;
    for (int n = in.Byte() % 6; n > 0; --n) {
        s += Q(kPieces[in.Byte() % std::size(kPieces)]);
    }
    return s;
}

TTextPos SomePos(TFuzzInput& in, const TPlainLog& plain)
{
    const std::int64_t rows = plain.Last() + 1;
    std::int64_t row = 0;
    switch (in.Byte() % 8) {
    case 0: row = plain.Last(); break;
    case 1: row = rows + in.Below(3); break;
    case 2: row = -in.Below(3); break;
    case 3: row = std::numeric_limits<std::int64_t>::max() - in.Below(2); break;
    default: row = in.Below(rows); break;
    }
    const std::int64_t len = row >= 0 && row < rows ? plain.Row(row).size() : 0;
    std::int64_t col = in.Below(len + 4) - 2;
    if (in.Byte() % 16 == 0) {
        col = in.Byte() & 1 ? std::numeric_limits<std::int64_t>::max()
                            : std::numeric_limits<std::int64_t>::min();
    }
    return {row, col};
}

void Run(TFuzzInput& in)
{
    TLogStore store;
    TPlainLog plain;
    std::int64_t key = TLogStamp{2024, 2, 28, 23, 59, 57}.Key();
    std::int64_t line = 0;
    TLogStamp stamp = TLogStamp::FromKey(key);

    // Bursts repeat one stamp many times: its text is made once.
    TLogStamp textStamp = stamp;
    QString stampText = PlainStamp(stamp);
    auto record = [&](TLogKind kind, std::int64_t l) {
        store.AppendRecord(stamp, kind, l);
        if (!(textStamp == stamp)) {
            textStamp = stamp;
            stampText = PlainStamp(stamp);
        }
        plain.Add(stampText + PlainMessage(kind, l));
    };

    for (int step = 0; step < 3000 && !in.Empty(); ++step) {
        const std::uint64_t revision = store.Revision();
        const std::int64_t lastBefore = plain.Last();
        const int op = in.Byte() % 16;
        if (op < 3) {
            // The clock: tick, jump, or an odd stamp.
            switch (in.Byte() % 4) {
            case 0: stamp = TLogStamp::FromKey(++key); break;
            case 1:
                key += static_cast<std::int64_t>(in.Bits(5)) - (std::int64_t{1} << 39);
                stamp = TLogStamp::FromKey(key);
                break;
            case 2:
                // The last second of the day, so that the next tick changes the date.
                key += 86400 - ((key % 86400) + 86400) % 86400 - 1;
                stamp = TLogStamp::FromKey(key);
                break;
            default: stamp = OddStamp(in); break;
            }
            continue;
        }
        if (op < 10) {
            // One record; the line mostly runs on.
            switch (in.Byte() % 8) {
            case 0: line = in.Below(1000); break;
            case 1: line = WrapAdd(line, std::int64_t{1} << 33); break;
            case 2: line = std::numeric_limits<std::int64_t>::max() - in.Below(3); break;
            case 3: line = std::numeric_limits<std::int64_t>::min() + in.Below(3); break;
            case 4: line = WrapAdd(line, std::numeric_limits<std::int32_t>::max() - in.Below(3)); break;
            default: line = WrapAdd(line, 1); break;
            }
            const auto kind = static_cast<TLogKind>(in.Byte() % 5);
            record(kind, line);
        } else if (op < 12) {
            // A burst, as a comparison writes: one run, or kinds that alternate so that
            // every row is an entry of its own and blocks fill up.
            const std::int64_t n = 1 + in.Below(300);
            const bool alternate = in.Byte() & 1;
            for (std::int64_t i = 0; i < n; ++i) {
                line = WrapAdd(line, 1);
                record(alternate && (i & 1) ? TLogKind::LineDiffer : TLogKind::LineAgree, line);
            }
        } else if (op < 13) {
            const QString message = SomeText(in);
            store.Append(stamp, message);
            plain.Add(PlainStamp(stamp) + message);
        } else {
            const TTextPos from = SomePos(in, plain);
            const TTextPos to = in.Byte() % 4 == 0 ? from : SomePos(in, plain);
            const QString text = SomeText(in);
            FUZZ_CHECK_TEXT(store.Text(from, to), plain.Text(from, to));
            const TTextPos a = plain.Clamp(from);
            const TTextPos b = plain.Clamp(to);
            const TTextPos want = plain.Replace(from, to, text);
            const TTextPos got = store.Replace(from, to, text);
            FUZZ_CHECK(got == want);
            const bool changed = !(a == b && text.isEmpty());
            FUZZ_CHECK(changed ? store.Revision() > revision : store.Revision() == revision);
            FUZZ_CHECK(store.RowCount() == plain.Last() + 1);
            for (std::int64_t r = std::min(a.Row, b.Row) - 1; r <= want.Row + 1; ++r) {
                CheckRow(store, plain, r);
            }
            CheckRow(store, plain, plain.Last());
            continue;
        }
        FUZZ_CHECK(store.Revision() > revision);
        FUZZ_CHECK(store.RowCount() == plain.Last() + 1);
        for (std::int64_t r = std::max<std::int64_t>(lastBefore - 1, 0); r <= plain.Last(); ++r) {
            CheckRow(store, plain, r);
        }
    }
    CheckAll(store, plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput in(data, size);
    Run(in);
    return 0;
}
