// What the bytes at an address read as (DataValues), and the bytes a pane gives for an
// address (PaneBytesAt): across its lines, at its file's end, over an edited line, and
// where its file no longer holds what was loaded.
#include "DataValues.h"
#include "DataValuesForm.h"
#include "FileBytes.h"
#include "TestFiles.h"

#include "../core/PaneFill.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// Builds a side that has a file, with the given bytes and the reason no more follow them. Taking
// ints lets a braced list hold values such as 0xFF, which the loop narrows to bytes.
TValueBytes Side(std::initializer_list<int> bytes, TBytesStop stop = TBytesStop::End)
{
    TValueBytes side;
    side.Present = true;
    for (const int b : bytes) {
        side.Bytes.push_back(static_cast<std::uint8_t>(b));
    }
    side.Stop = stop;
    return side;
}

// The text of one type's row for one side.
QString ValueOf(const TValueBytes& side, const QString& type)
{
    // The two lists run in parallel: the text at index i belongs to the type at index i, so a row
    // is found by its name and not by a fixed position.
    const std::vector<QString> types = ValueTypes();
    const std::vector<QString> texts = ValueTexts(side);
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] == type) {
            return texts[i];
        }
    }
    // A misspelt type name fails the test here and gives a null string, so no text is read past
    // the end of the list.
    ADD_FAILURE() << "no type " << type.toStdString();
    return {};
}

struct TValueCase
{
    TValueBytes Side;
    const char* Type;
    const char* Expected;
};

// Checks each case on its own and carries on after a failure. The message gives the bytes in hex
// and the stop as its enum number, since the row's text alone would not tell which input was
// wrong.
void ExpectValues(const std::vector<TValueCase>& cases)
{
    for (const TValueCase& c : cases) {
        QStringList bytes;
        for (const std::uint8_t b : c.Side.Bytes) {
            bytes << QString::number(b, 16);
        }
        EXPECT_EQ(ValueOf(c.Side, QString::fromUtf8(c.Type)), QString::fromUtf8(c.Expected))
            << c.Type << " of " << bytes.join(u' ').toStdString() << " (stop "
            << static_cast<int>(c.Side.Stop) << ")";
    }
}

// No two bytes are alike, so a wrong byte order or width shows: 01 02 is 0x0201 = 513
// little-endian but 0x0102 = 258 big-endian.
const TValueBytes kAscending = Side({1, 2, 3, 4, 5, 6, 7, 8});
// Every byte has its top bit set, so signed and unsigned readings part in either order: FF is -1
// or 255, and FF FE little-endian is 0xFEFF, -257 as int16.
const TValueBytes kHigh = Side({0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8});

TEST(DataValues, WholeNumbersReadInEitherByteOrderAndSign)
{
    // The last two cases hold only the sign bit, in the byte that is most significant for their
    // order. They must give the lowest int32 and int64, which have no positive counterpart.
    ExpectValues({
        {kAscending, "int8", "1"},
        {kAscending, "uint8", "1"},
        {kAscending, "int16 LE", "513"},
        {kAscending, "int16 BE", "258"},
        {kAscending, "uint32 LE", "67305985"},
        {kAscending, "int32 BE", "16909060"},
        {kAscending, "int64 LE", "578437695752307201"},
        {kAscending, "uint64 BE", "72623859790382856"},
        {kHigh, "int8", "-1"},
        {kHigh, "uint8", "255"},
        {kHigh, "int16 LE", "-257"},
        {kHigh, "uint16 BE", "65534"},
        {kHigh, "int32 BE", "-66052"},
        {kHigh, "uint32 LE", "4244504319"},
        {kHigh, "int64 BE", "-283686952306184"},
        {kHigh, "uint64 LE", "17940646550795321087"},
        {Side({0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0}), "int32 LE", "-2147483648"},
        {Side({0x80, 0, 0, 0, 0, 0, 0, 0}), "int64 BE", "-9223372036854775808"},
    });
}

TEST(DataValues, FloatingPointNumbersReadShortestAndSpecial)
{
    // 0.1 is the shortest text that reads back as the same float32; widened to double first, it
    // would show as 0.10000000149011612. The same eight bytes are read as float64 in both orders,
    // giving pi one way and a tiny number in exponent form the other.
    ExpectValues({
        {Side({0x00, 0x00, 0x80, 0x3F}), "float32 LE", "1"},
        {Side({0x3F, 0x80, 0x00, 0x00}), "float32 BE", "1"},
        {Side({0xCD, 0xCC, 0xCC, 0x3D}), "float32 LE", "0.1"},
        {Side({0x00, 0x00, 0xC0, 0x7F}), "float32 LE", "NaN"},
        {Side({0xFF, 0x80, 0x00, 0x00}), "float32 BE", "-inf"},
        {Side({0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40}), "float64 LE", "3.141592653589793"},
        {Side({0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}), "float64 BE", "3.141592653589793"},
        {Side({0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}), "float64 LE",
         "3.207375630676366e-192"},
        {Side({0xA5}), "2 進数", "10100101"},
        {Side({0x00}), "2 進数", "00000000"},
    });
}

TEST(DataValues, CharactersShowThemselvesAndTheirCodePointOrSayWhyNot)
{
    // A sequence that is already wrong reads 不正, while one that is right so far but cut off gives
    // the side's stop reason. So E3 41 42 is invalid at its second byte, but E3 81 merely lacks a
    // third. In Shift_JIS, B1 is a whole character by itself and the 00 after it is ignored,
    // whereas 82 needs a second byte.
    ExpectValues({
        {Side({0x41, 0x42}), "UTF-8", "A U+0041"},
        {Side({0xE3, 0x81, 0x82}), "UTF-8", "あ U+3042"},
        {Side({0xF0, 0x9F, 0x98, 0x80}), "UTF-8", "\U0001F600 U+1F600"},
        // Nothing that would act on the text around it or not be seen.
        {Side({0x0A}), "UTF-8", "U+000A"},
        {Side({0xE2, 0x80, 0xAE}), "UTF-8", "U+202E"},
        {Side({0xC0, 0x80}), "UTF-8", "不正"},             // overlong
        {Side({0xED, 0xA0, 0x80}), "UTF-8", "不正"},       // a surrogate
        {Side({0xF4, 0x90, 0x80, 0x80}), "UTF-8", "不正"}, // past U+10FFFF
        {Side({0x80, 0x41}), "UTF-8", "不正"},
        {Side({0xE3, 0x41, 0x42}), "UTF-8", "不正"},
        {Side({0xE3, 0x81}), "UTF-8", "足りません"},
        {Side({0xE3, 0x81}, TBytesStop::Unreadable), "UTF-8", "読めません"},
        {Side({0xE3}, TBytesStop::Edited), "UTF-8", "編集済み"},
        {Side({0x82, 0xA0}), "Shift_JIS", "あ U+3042"},
        {Side({0x88, 0x9F}), "Shift_JIS", "亜 U+4E9C"},
        {Side({0xB1, 0x00}), "Shift_JIS", "ｱ U+FF71"},
        {Side({0x41}), "Shift_JIS", "A U+0041"},
        {Side({0x81, 0x7F}), "Shift_JIS", "不正"},
        {Side({0x81, 0x20}), "Shift_JIS", "不正"},
        {Side({0xA0, 0x41}), "Shift_JIS", "不正"},
        {Side({0xFD, 0x41}), "Shift_JIS", "不正"},
        {Side({0x82}), "Shift_JIS", "足りません"},
        {Side({0x82}, TBytesStop::Edited), "Shift_JIS", "編集済み"},
    });
}

TEST(DataValues, UnixTimesReadAsUtcWithinTheYearsThatCanBeWritten)
{
    // The 32-bit time is signed, so 0x80000000 falls in 1901 and not after 2038. The 64-bit cases
    // stand on both sides of each limit: 253402300799 is the last second of year 9999 and one more
    // is out of range, as is one second before year 1. 29 February 2000 checks the leap day of a
    // century year.
    ExpectValues({
        {Side({0, 0, 0, 0}), "UNIX 時刻 32 LE", "1970-01-01 00:00:00"},
        {Side({0xFF, 0xFF, 0xFF, 0x7F}), "UNIX 時刻 32 LE", "2038-01-19 03:14:07"},
        {Side({0x00, 0x00, 0x00, 0x80}), "UNIX 時刻 32 LE", "1901-12-13 20:45:52"},
        {Side({0x00, 0x0C, 0xBB, 0x38}), "UNIX 時刻 32 LE", "2000-02-29 00:00:00"},
        {Side({0x7F, 0x41, 0xF4, 0xFF, 0x3A, 0, 0, 0}), "UNIX 時刻 64 LE", "9999-12-31 23:59:59"},
        {Side({0x80, 0x41, 0xF4, 0xFF, 0x3A, 0, 0, 0}), "UNIX 時刻 64 LE", "範囲外"},
        {Side({0x00, 0x09, 0x6E, 0x88, 0xF1, 0xFF, 0xFF, 0xFF}), "UNIX 時刻 64 LE",
         "0001-01-01 00:00:00"},
        {Side({0xFF, 0x08, 0x6E, 0x88, 0xF1, 0xFF, 0xFF, 0xFF}), "UNIX 時刻 64 LE", "範囲外"},
        {Side({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "UNIX 時刻 64 LE", "範囲外"},
    });
}

TEST(DataValues, AValueThatDoesNotFitSaysWhyAndNeverReadsPastTheBytes)
{
    // Three bytes are enough for an int16 but not for any four-byte type, so one side gives both a
    // value and a reason. The reason comes from Stop: End, Unreadable and Edited each have their
    // own text, also when there are no bytes at all.
    const TValueBytes three = Side({1, 2, 3});
    ExpectValues({
        {three, "int16 LE", "513"},
        {three, "int32 LE", "足りません"},
        {three, "float64 BE", "足りません"},
        {three, "UNIX 時刻 32 LE", "足りません"},
        {Side({1, 2, 3}, TBytesStop::Unreadable), "int32 BE", "読めません"},
        {Side({1, 2, 3}, TBytesStop::Edited), "uint64 LE", "編集済み"},
        {Side({}), "int8", "足りません"},
        {Side({}), "UTF-8", "足りません"},
        {Side({}, TBytesStop::Unreadable), "2 進数", "読めません"},
    });
    // A side without a file says nothing, whatever the type.
    for (const QString& text : ValueTexts(TValueBytes{})) {
        EXPECT_EQ(text, QStringLiteral("—"));
    }
}

TEST(DataValues, RowsMarkWhatDiffersBetweenTwoFilesOnly)
{
    // Five bytes a side: the values of up to four bytes can be read, while the eight-byte ones run
    // short on both sides and so count as alike.
    const std::vector<TValueRow> rows = ValueRows(Side({1, 0, 0, 0, 9}), Side({2, 0, 0, 0, 9}));
    const std::vector<QString> types = ValueTypes();
    ASSERT_EQ(rows.size(), types.size());
    for (const TValueRow& row : rows) {
        // Marked exactly where the two sides read differently (the 8-byte values say
        // 足りません on both).
        EXPECT_EQ(row.Differs, row.Left != row.Right) << row.Type.toStdString();
    }
    // The fixed indexes here and below rely on the order of ValueTypes, where int32 LE is row 6
    // and int32 BE row 7. The bytes 01 00 00 00 are 1 in the first and 0x01000000 = 16777216 in
    // the second.
    EXPECT_EQ(RowSpeech(rows[6]), QStringLiteral("int32 LE 左 1 右 2（相違）"));
    EXPECT_EQ(RowSpeech(rows[7]), QStringLiteral("int32 BE 左 16777216 右 33554432（相違）"));

    const std::vector<TValueRow> same = ValueRows(Side({7, 7}), Side({7, 7}));
    // Equal sides are spoken without the closing （相違）. The bytes 07 07 are 0x0707 = 1799.
    EXPECT_EQ(RowSpeech(same[2]), QStringLiteral("int16 LE 左 1799 右 1799"));
    EXPECT_FALSE(same[2].Differs);
    // Nothing on one side is no difference to mark.
    for (const TValueRow& row : ValueRows(Side({7}), TValueBytes{})) {
        // Differs is therefore more than a comparison of the two texts: the uint8 row holds 7 and
        // —, which are unequal, and still is not marked.
        EXPECT_FALSE(row.Differs) << row.Type.toStdString();
        EXPECT_EQ(row.Right, QStringLiteral("—"));
    }
}

// Widens the bytes to ints, so that they compare directly with Range and a failure prints numbers
// instead of characters.
std::vector<int> BytesOf(const TValueBytes& side)
{
    return {side.Bytes.begin(), side.Bytes.end()};
}

// The mask wraps the values at 256, matching the low byte that Counting stores at each index.
std::vector<int> Range(int from, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        out.push_back((from + i) & 0xFF);
    }
    return out;
}

// 2 full lines and a short one of 5 bytes: byte i is i.
QByteArray Counting(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>(i));
    }
    return bytes;
}

TEST(PaneBytes, APaneThatHoldsItsBytesGivesThemAcrossLinesToItsEnd)
{
    TPaneStore store;
    // A store that was never filled has no file, which is not the same as an address past the end:
    // 400 below still gives Present, with no bytes.
    EXPECT_FALSE(PaneBytesAt(store, 0).Present);
    CopyInto(store, Counting(37));
    // The 37 bytes make lines starting at 0, 16 and 32. Address 12 takes four bytes from each of
    // the first two lines; address 30 takes two from the second and five from the last, seven in
    // all.
    const struct
    {
        std::int64_t Address;
        std::vector<int> Bytes;
        TBytesStop Stop;
    } cases[] = {
        {0, Range(0, 8), TBytesStop::End},
        {12, Range(12, 8), TBytesStop::End}, // across two full lines
        {30, Range(30, 7), TBytesStop::End}, // into the short last line, to its end
        {36, Range(36, 1), TBytesStop::End},
        {37, {}, TBytesStop::End}, // just past the last byte
        {400, {}, TBytesStop::End},
    };
    for (const auto& c : cases) {
        const TValueBytes side = PaneBytesAt(store, c.Address);
        EXPECT_TRUE(side.Present);
        EXPECT_EQ(BytesOf(side), c.Bytes) << "at " << c.Address;
        // The stop explains why fewer than eight bytes came. With all eight there is nothing to
        // explain, so the Stop of those rows is not compared.
        if (side.Bytes.size() < 8) {
            EXPECT_EQ(side.Stop, c.Stop) << "at " << c.Address;
        }
    }

    // An edited line has text, not bytes: a value stops before it.
    store.Replace({1, 0}, {1, 2}, QStringLiteral("AA"));
    // The edited line starts at address 16, so only bytes 12 to 15 are left in front of it.
    const TValueBytes before = PaneBytesAt(store, 12);
    EXPECT_EQ(BytesOf(before), Range(12, 4));
    EXPECT_EQ(before.Stop, TBytesStop::Edited);
    // An address inside the edited line gives no bytes, even though the edit replaced only its
    // first characters.
    EXPECT_EQ(BytesOf(PaneBytesAt(store, 20)), std::vector<int>{});
    EXPECT_EQ(PaneBytesAt(store, 20).Stop, TBytesStop::Edited);
    EXPECT_EQ(BytesOf(PaneBytesAt(store, 32)), Range(32, 5)) << "the lines after it keep theirs";
}

TEST(PaneBytes, AFileReadInPlaceGivesItsLoadedBytesOrSaysItCannot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in-place.bin"));
    // 643 bytes: 40 full lines and a last one of three.
    const QByteArray bytes = PatternBytes(16 * 40 + 3, 5);
    {
        // The block ends the QFile's life, which closes it and writes out its buffer before the
        // store loads the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    TPaneStore store;
    LoadInto(store, path, 7);
    ASSERT_NE(store.File(), nullptr) << "a regular file is read in place";
    const auto expected = [&](qsizetype at, qsizetype count) {
        std::vector<int> out;
        for (qsizetype i = at; i < at + count; ++i) {
            // The cast keeps bytes from 0x80 up positive where char is signed; without it they
            // would not equal the ints from BytesOf.
            out.push_back(static_cast<std::uint8_t>(bytes[i]));
        }
        return out;
    };
    EXPECT_EQ(BytesOf(PaneBytesAt(store, 100)), expected(100, 8));
    // Address 636 leaves four bytes in the line at 624 and the three of the last line, so seven
    // and not eight.
    EXPECT_EQ(BytesOf(PaneBytesAt(store, 16 * 39 + 12)), expected(16 * 39 + 12, 7))
        << "from the file's last full line into its short one";
    EXPECT_EQ(PaneBytesAt(store, 16 * 39 + 12).Stop, TBytesStop::End);

    // Cut short after its load, the file no longer holds what the pane shows.
    ASSERT_TRUE(QFile::resize(path, 16 * 10));
    store.File()->Recheck();
    // Bytes 100 to 107 still lie within the 160 that remain, yet none are given: once Recheck has
    // seen the change, the file is refused as a whole and not just beyond the cut.
    const TValueBytes gone = PaneBytesAt(store, 100);
    EXPECT_TRUE(gone.Bytes.empty());
    EXPECT_EQ(gone.Stop, TBytesStop::Unreadable);
    EXPECT_EQ(ValueTexts(gone)[0], QStringLiteral("読めません"));
}

} // namespace
