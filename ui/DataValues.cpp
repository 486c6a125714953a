/*
 * Shows the bytes at one place as every type of a fixed table: integers, floating point, binary,
 * characters and times. ValueRows sets two sides next to each other by taking ValueTypes once and
 * ValueTexts for each side; all walk kTypes in order, so index i means the same type in each.
 * ValueText decides per type whether there are enough bytes, then hands over to the reader of that
 * kind. What cannot be shown as a value becomes a fixed text that tells why, so a row is never
 * missing.
 */
#include "DataValues.h"

#include "ShiftJis.h"
#include "VisibleName.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

enum class TKind
{
    Signed,
    Unsigned,
    Float,
    Binary,
    Utf8,
    ShiftJis,
    UnixTime
};

struct TType
{
    const char* Name;
    TKind Kind;
    int Size; // bytes read; for the characters, the most a character takes
    bool BigEndian;
};

// The order here is the order of the rows. An entry needs a Size that its kind can read: ValueText
// treats a Float of any size but 4 as a double.
constexpr TType kTypes[] = {
    {"int8", TKind::Signed, 1, false},
    {"uint8", TKind::Unsigned, 1, false},
    {"int16 LE", TKind::Signed, 2, false},
    {"int16 BE", TKind::Signed, 2, true},
    {"uint16 LE", TKind::Unsigned, 2, false},
    {"uint16 BE", TKind::Unsigned, 2, true},
    {"int32 LE", TKind::Signed, 4, false},
    {"int32 BE", TKind::Signed, 4, true},
    {"uint32 LE", TKind::Unsigned, 4, false},
    {"uint32 BE", TKind::Unsigned, 4, true},
    {"int64 LE", TKind::Signed, 8, false},
    {"int64 BE", TKind::Signed, 8, true},
    {"uint64 LE", TKind::Unsigned, 8, false},
    {"uint64 BE", TKind::Unsigned, 8, true},
    {"float32 LE", TKind::Float, 4, false},
    {"float32 BE", TKind::Float, 4, true},
    {"float64 LE", TKind::Float, 8, false},
    {"float64 BE", TKind::Float, 8, true},
    {"2 進数", TKind::Binary, 1, false},
    {"UTF-8", TKind::Utf8, 4, false},
    {"Shift_JIS", TKind::ShiftJis, 2, false},
    {"UNIX 時刻 32 LE", TKind::UnixTime, 4, false},
    {"UNIX 時刻 64 LE", TKind::UnixTime, 8, false},
};

// What a value that needs bytes past those given shows.
QString StopText(TBytesStop stop)
{
    switch (stop) {
    case TBytesStop::Unreadable:
        return kUnreadableText;
    case TBytesStop::Edited:
        return kEditedText;
    case TBytesStop::End:
        break;
    }
    return kTooShortText;
}

// The first `size` bytes as one unsigned number in the byte order asked for.
std::uint64_t Unsigned(const std::vector<std::uint8_t>& bytes, int size, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(bigEndian ? i : size - 1 - i)];
        value = (value << 8) | b;
    }
    return value;
}

// The same bits read as a signed number of `size` bytes.
std::int64_t Signed(std::uint64_t value, int size)
{
    // Moves the value's sign bit to bit 63, and the arithmetic shift back fills with it: for size
    // 2 the shift is 48 and 0xFFFE becomes -2. Size must be 1 to 8, as a shift by 64 is undefined.
    const int shift = 64 - 8 * size;
    return static_cast<std::int64_t>(value << shift) >> shift;
}

template <class F> QString FloatText(F value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    // The shortest text that reads back as the same value.
    char text[64];
    // The overload for F matters: a float holding 0.1 shows as 0.1, while widened to double first
    // it would show the digits of its rounding error. The text has no terminating zero, hence the
    // length from r.ptr.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, static_cast<qsizetype>(r.ptr - text));
}

QString CodePointText(char32_t c)
{
    // Four digits at least, more where needed: U+0041, U+1F600.
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// "あ U+3042", or the code point alone for a character that would not be seen as itself
// (a control, a format character, ...).
QString CharacterText(char32_t c)
{
    const QString ch = QString::fromUcs4(&c, 1);
    const QString code = CodePointText(c);
    return VisibleText(ch) == ch ? ch + u' ' + code : code;
}

// The UTF-8 character that begins the bytes: its length and value, 0 when the bytes
// begin no valid sequence, or -1 when they begin a valid one that they do not hold whole.
int Utf8Sequence(const std::vector<std::uint8_t>& bytes, char32_t& c)
{
    // Needs at least one byte, which ValueText makes sure of. `c` holds a finished character only
    // when the result is above 0.
    const std::uint8_t lead = bytes[0];
    int length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // C0 and C1 are left out, since they could only begin overlong forms of characters below 0x80;
    // a continuation byte (80 to BF) cannot lead either.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        // No overlong forms, no surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        // No overlong forms, nothing past U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // Looked at byte by byte, so that a wrong byte counts before a missing one: E3 28 is
        // invalid, while E3 81 alone is cut short.
        if (static_cast<std::size_t>(i) >= bytes.size()) {
            return -1;
        }
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        // Each further byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        c = (c << 6) | (b & 0x3F);
    }
    return length;
}

QString Utf8Text(const TValueBytes& side)
{
    char32_t c = 0;
    const int length = Utf8Sequence(side.Bytes, c);
    if (length < 0) {
        return StopText(side.Stop);
    }
    return length == 0 ? kInvalidText : CharacterText(c);
}

QString ShiftJisText(const TValueBytes& side)
{
    const std::uint8_t lead = side.Bytes[0];
    // One byte stands alone for ASCII and the half-width katakana (A1 to DF). 80, A0 and FD to FF
    // are neither single nor lead here and come out as invalid.
    const bool single = lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF);
    const bool leadOfTwo = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!single && !leadOfTwo) {
        return kInvalidText;
    }
    const std::size_t length = single ? 1 : 2;
    if (side.Bytes.size() < length) {
        return StopText(side.Stop);
    }
    if (!single) {
        const std::uint8_t trail = side.Bytes[1];
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            return kInvalidText;
        }
    }
    const std::optional<char32_t> c =
        ShiftJisCharacter(side.Bytes.data(), static_cast<int>(length));
    // Well formed, but no character is there.
    return c ? CharacterText(*c) : kInvalidText;
}

QString ValueText(const TType& type, const TValueBytes& side)
{
    // Asked first, so that a side without a file is not reported as one with too few bytes.
    if (!side.Present) {
        return kNoFileText;
    }
    const std::size_t have = side.Bytes.size();
    // A character needs its first byte here; how many more depends on that byte.
    const std::size_t needed =
        type.Kind == TKind::Utf8 || type.Kind == TKind::ShiftJis ? 1 : type.Size;
    if (have < needed) {
        return StopText(side.Stop);
    }
    switch (type.Kind) {
    case TKind::Signed:
        return QString::number(Signed(Unsigned(side.Bytes, type.Size, type.BigEndian), type.Size));
    case TKind::Unsigned:
        return QString::number(Unsigned(side.Bytes, type.Size, type.BigEndian));
    case TKind::Float: {
        const std::uint64_t bits = Unsigned(side.Bytes, type.Size, type.BigEndian);
        if (type.Size == 4) {
            // bit_cast takes only types of equal size, so the 64-bit number is cut to 32 bits
            // first; Unsigned left the upper half zero.
            return FloatText(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        }
        return FloatText(std::bit_cast<double>(bits));
    }
    case TKind::Binary:
        return QStringLiteral("%1").arg(uint{side.Bytes[0]}, 8, 2, QLatin1Char(u'0'));
    case TKind::Utf8:
        return Utf8Text(side);
    case TKind::ShiftJis:
        return ShiftJisText(side);
    case TKind::UnixTime:
        // The sign is kept for 32 bits too, so FF FF FF FF is -1 and shows as 1969-12-31 23:59:59.
        return UnixTimeText(Signed(Unsigned(side.Bytes, type.Size, type.BigEndian), type.Size));
    }
    return {};
}

} // namespace

std::vector<QString> ValueTypes()
{
    std::vector<QString> names;
    for (const TType& type : kTypes) {
        names.push_back(QString::fromUtf8(type.Name));
    }
    return names;
}

std::vector<QString> ValueTexts(const TValueBytes& side)
{
    std::vector<QString> texts;
    for (const TType& type : kTypes) {
        texts.push_back(ValueText(type, side));
    }
    return texts;
}

std::vector<TValueRow> ValueRows(const TValueBytes& left, const TValueBytes& right)
{
    const std::vector<QString> names = ValueTypes();
    const std::vector<QString> l = ValueTexts(left);
    const std::vector<QString> r = ValueTexts(right);
    std::vector<TValueRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Compares the texts, not the bytes: two different invalid sequences, or two NaNs with
        // different bits, do not count as differing. Nor does a row where one side has no file.
        rows.push_back({names[i], l[i], r[i], left.Present && right.Present && l[i] != r[i]});
    }
    return rows;
}

QString RowSpeech(const TValueRow& row)
{
    QString said =
        row.Type + QStringLiteral(" 左 ") + row.Left + QStringLiteral(" 右 ") + row.Right;
    if (row.Differs) {
        said += QStringLiteral("（相違）");
    }
    return said;
}

QString UnixTimeText(std::int64_t seconds)
{
    // 0001-01-01 00:00:00 and 9999-12-31 23:59:59.
    constexpr std::int64_t kFirst = -62135596800;
    constexpr std::int64_t kLast = 253402300799;
    // Also keeps the year within four digits and the sums below far from overflow.
    if (seconds < kFirst || seconds > kLast) {
        return kOutOfRangeText;
    }
    // Rounds down, where plain division would round towards zero: -1 gives day -1 and, in `rest`,
    // 86399 seconds, not day 0 with a negative time.
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t rest = seconds - days * 86400;
    // The proleptic Gregorian date of a day count, by eras of 400 years (146097 days).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days gone by, so that dividing by 365 gives the year. For 1970-01-01, z
    // is 719468, era 4, dayOfEra 135080 and yearOfEra 369.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March as 0; each five from there have 153 days. Day 306 of the year
    // gives mp 10, which is January, and day 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year before, so they add one: 369 + 1600 + 1 =
    // 1970.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto two = [](std::int64_t v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(two(month), two(day), two(rest / 3600), two(rest / 60 % 60), two(rest % 60));
}
