/*
 * Turns one aligned row into role-tagged pieces of text, then builds the copied line by joining
 * those pieces. CellRole decides what a cell holds; AppendSide asks it once for the hexadecimal
 * column and again for the character column, so both columns agree. The spoken form doesn't go
 * through the pieces but works from the row's counts and positions. Nothing is kept between calls,
 * and the byte pointers are only read.
 */
#include "AlignRowText.h"

#include "DumpFormat.h"

#include <algorithm>

namespace {

constexpr int kCells = TAlignRows::kRowBytes;

// Only the last piece is looked at, so the same role returning after another one starts a new
// piece.
void Append(std::vector<TAlignPiece>& out, const QString& text, TAlignPieceRole role)
{
    if (!out.empty() && out.back().Role == role) {
        out.back().Text += text;
    } else {
        out.push_back({text, role});
    }
}

QChar Printable(std::uint8_t b)
{
    return b >= 0x20 && b < 0x7F ? QChar(static_cast<char16_t>(b)) : QChar(u'.');
}

// Bytes is borrowed, holds Count bytes, and is null for an unread side.
struct TSide
{
    std::int64_t Pos;
    int Count;
    const std::uint8_t* Bytes;
};

// What cell j of one side holds, given the other side.
TAlignPieceRole CellRole(const TAlignRow& row, const TSide& self, const TSide& other, int j)
{
    // The order of the tests matters: the count comes before the null test, so a gap on an unread
    // side is still a gap, and Bytes[j] is reached only when it exists. With 5 bytes left and 16
    // right, left cell 5 is a Gap and right cell 5 is Differ.
    const int width = std::max(row.LeftCount, row.RightCount);
    if (j >= width) {
        return TAlignPieceRole::Blank;
    }
    if (j >= self.Count) {
        return TAlignPieceRole::Gap;
    }
    if (self.Bytes == nullptr) {
        return TAlignPieceRole::Unread;
    }
    if (row.Kind == TAlignRowKind::Equal) {
        return TAlignPieceRole::Same;
    }
    // Inside a replacement, bytes that happen to match in place are still Same; an unread other
    // side makes the byte Differ.
    if (j < other.Count && other.Bytes != nullptr && other.Bytes[j] == self.Bytes[j]) {
        return TAlignPieceRole::Same;
    }
    return TAlignPieceRole::Differ;
}

void AppendSide(std::vector<TAlignPiece>& out, const TAlignRow& row, const TSide& self,
                const TSide& other, int digits)
{
    // rightJustified pads but doesn't cut, so an address longer than digits widens the row.
    Append(out, AddressText(self.Pos).rightJustified(digits, u'0'), TAlignPieceRole::Address);
    Append(out, QStringLiteral("  "), TAlignPieceRole::Blank);
    for (int j = 0; j < kCells; ++j) {
        const TAlignPieceRole role = CellRole(row, self, other, j);
        switch (role) {
        case TAlignPieceRole::Blank:
            Append(out, QStringLiteral("   "), role);
            break;
        case TAlignPieceRole::Gap:
            Append(out, QStringLiteral("-- "), role);
            break;
        case TAlignPieceRole::Unread:
            Append(out, QStringLiteral("?? "), role);
            break;
        // Only Same and Differ get here, and CellRole gives those only for j below Count with
        // Bytes not null.
        default:
            Append(out, DumpText(self.Bytes + j, 1), role);
            break;
        }
    }
    Append(out, QStringLiteral(" "), TAlignPieceRole::Blank);
    for (int j = 0; j < kCells; ++j) {
        const TAlignPieceRole role = CellRole(row, self, other, j);
        const bool byte = role == TAlignPieceRole::Same || role == TAlignPieceRole::Differ;
        Append(out, byte ? QString(Printable(self.Bytes[j])) : QStringLiteral(" "), role);
    }
}

} // namespace

QString AlignKindMark(TAlignRowKind kind)
{
    switch (kind) {
    case TAlignRowKind::Equal:
        return QStringLiteral("=");
    case TAlignRowKind::Replace:
        return QStringLiteral("≠");
    case TAlignRowKind::Insert:
        return QStringLiteral("+");
    case TAlignRowKind::Delete:
        return QStringLiteral("-");
    }
    return QString();
}

int AlignAddressDigits(std::int64_t leftSize, std::int64_t rightSize)
{
    // The size itself is measured, not the last offset, because a row of gaps at a file's end
    // shows an address equal to the size.
    return static_cast<int>(AddressText(std::max(leftSize, rightSize)).size());
}

void AlignRowPieces(const TAlignRow& row, const std::uint8_t* left, const std::uint8_t* right,
                    int addressDigits, std::vector<TAlignPiece>& out)
{
    out.clear();
    const TSide l{row.LeftPos, row.LeftCount, left};
    const TSide r{row.RightPos, row.RightCount, right};
    AppendSide(out, row, l, r, addressDigits);
    Append(out, QStringLiteral(" "), TAlignPieceRole::Blank);
    Append(out, AlignKindMark(row.Kind), TAlignPieceRole::Kind);
    Append(out, QStringLiteral(" "), TAlignPieceRole::Blank);
    AppendSide(out, row, r, l, addressDigits);
}

QString AlignRowLine(const TAlignRow& row, const std::uint8_t* left, const std::uint8_t* right,
                     int addressDigits)
{
    std::vector<TAlignPiece> pieces;
    AlignRowPieces(row, left, right, addressDigits, pieces);
    QString line;
    for (const TAlignPiece& p : pieces) {
        line += p.Text;
    }
    // A space byte that ends the character column goes too; its hexadecimal cell still shows it.
    while (line.endsWith(u' ')) {
        line.chop(1);
    }
    return line;
}

QString AlignRowSpoken(const TAlignRow& row, const std::uint8_t* left, const std::uint8_t* right)
{
    // Indexed by the kind's value, so the order must follow TAlignRowKind.
    static const QString kinds[] = {QStringLiteral("一致"), QStringLiteral("置換"),
                                    QStringLiteral("挿入"), QStringLiteral("削除")};
    const int width = std::max(row.LeftCount, row.RightCount);
    const auto side = [width](const QString& name, std::int64_t pos, int count,
                              const std::uint8_t* bytes) {
        QString s = name + QStringLiteral(" ") + AddressText(pos);
        if (count > 0) {
            s += QStringLiteral(" ") +
                 (bytes ? DumpText(bytes, count).trimmed() : QStringLiteral("読めません"));
        }
        // The gap is counted against the wider side: 5 bytes beside 16 are followed by a gap of
        // 11.
        if (count < width) {
            s += (count > 0 ? QStringLiteral("、") : QStringLiteral(" ")) +
                 QStringLiteral("空き %1 バイト").arg(width - count);
        }
        return s;
    };
    return kinds[static_cast<int>(row.Kind)] + QStringLiteral("　") +
           side(QStringLiteral("左"), row.LeftPos, row.LeftCount, left) + QStringLiteral("　") +
           side(QStringLiteral("右"), row.RightPos, row.RightCount, right);
}
