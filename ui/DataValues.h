// DataValues: what the bytes at one address read as, for the window データの解釈: whole
// numbers of 1, 2, 4 and 8 bytes (signed and unsigned, little and big endian), floating
// point numbers of 4 and 8 bytes, the byte in binary, the character that starts there in
// UTF-8 and in Shift_JIS, and Unix times of 32 and 64 bits.
//
// Pure: it sees only the bytes it is given and why they end, never a pane or a file, so
// that each value can be checked on a few bytes written by hand. A value that needs more
// bytes than there are says why it has none (the file ends, the pane cannot read them,
// the line was edited) instead of reading past them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Why the bytes given for one side stop where they do.
enum class TBytesStop
{
    End,        // the file ends there
    Unreadable, // the pane cannot give the next bytes as loaded (it shows "??")
    Edited      // the next line was edited: it has text, not bytes
};

// The bytes of one side from the address on (as many as the longest value needs, or
// fewer), and why there are no more.
struct TValueBytes
{
    bool Present = false; // the side shows a file at all
    std::vector<std::uint8_t> Bytes;
    TBytesStop Stop = TBytesStop::End;
};

// The longest value reads this many bytes.
constexpr int kValueBytes = 8;

struct TValueRow
{
    QString Type; // "int32 LE"
    QString Left; // what the left side's bytes read as
    QString Right;
    bool Differs = false; // both sides show a file and read differently
};

// The texts a value shows instead of one.
inline const QString kNoFileText = QStringLiteral("—");
inline const QString kTooShortText = QStringLiteral("足りません");
inline const QString kUnreadableText = QStringLiteral("読めません");
inline const QString kEditedText = QStringLiteral("編集済み");
inline const QString kInvalidText = QStringLiteral("不正");
inline const QString kOutOfRangeText = QStringLiteral("範囲外");

// Every type's name, in the rows' order.
std::vector<QString> ValueTypes();
// What one side's bytes read as, one text per type, in the rows' order.
std::vector<QString> ValueTexts(const TValueBytes& side);
// Both sides, row by row.
std::vector<TValueRow> ValueRows(const TValueBytes& left, const TValueBytes& right);
// A row as a screen reader says it: "int32 LE 左 100 右 101", with "（相違）" after a
// row whose sides differ.
QString RowSpeech(const TValueRow& row);

// "YYYY-MM-DD HH:MM:SS" of a count of seconds since 1970-01-01 00:00:00 UTC, or
// kOutOfRangeText outside the years 0001 to 9999.
QString UnixTimeText(std::int64_t seconds);
