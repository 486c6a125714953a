/*
 * Turns a hunk into seven text fields and sends rows of them, through one byte buffer, to a
 * device. The field functions serve a display as they are; WrittenField puts the hexadecimal marks
 * on top for written lists. TDiffListWriter queues the titles when it is built, takes a row per
 * hunk, and must be closed with End: the buffer goes out on its own only once it reaches 64 KiB,
 * and nothing else writes the remainder. WriteDiffList drives the same writer over a whole vector,
 * adding progress and stop.
 */
#include "DiffListText.h"

#include "DumpFormat.h"
#include "Exception.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace {

#ifdef _WIN32
// The lines go to the device as bytes, so the break is spelled out here. On Windows a device
// opened with QIODevice::Text would put a second CR before each LF.
constexpr char kTextLineEnd[] = "\r\n";
#else
constexpr char kTextLineEnd[] = "\n";
#endif

// Rows between two progress reports and stop checks.
constexpr std::int64_t kRowsPerReport = 4096;
// Bytes gathered before each write to the device.
constexpr qsizetype kWriteChunk = 64 * 1024;

// Columns whose values are hexadecimal.
bool HexColumn(int column)
{
    switch (static_cast<TDiffListColumn>(column)) {
    case TDiffListColumn::LeftAddress:
    case TDiffListColumn::RightAddress:
    case TDiffListColumn::LeftBytes:
    case TDiffListColumn::RightBytes:
        return true;
    default:
        return false;
    }
}

// A written list is read by spreadsheets, which take "0E0000" for a number in exponent
// form and "004000" or a lone byte "28" for a decimal one, losing the value. Every
// hexadecimal value written carries "0x" ("0x0E0000", "0x28 0x5A"), which they keep as
// text, and its column's title says "(hex)" as the log's addresses do.
QString WrittenTitle(int column)
{
    return HexColumn(column) ? DiffListTitle(column) + QStringLiteral("(hex)")
                             : DiffListTitle(column);
}

QString WrittenField(const THunk& hunk, int column, const TByteSource& left,
                     const TByteSource& right)
{
    QString field = DiffListField(hunk, column, left, right);
    // An empty field stays empty, so the missing bytes of an insertion or deletion do not turn
    // into a lone "0x".
    if (HexColumn(column) && !field.isEmpty()) {
        // Inner cells are marked first, then the front: "28 5A" becomes "28 0x5A", then "0x28
        // 0x5A". Prefixing by spaces relies on single spaces between cells and none at the ends.
        field.replace(u' ', QStringLiteral(" 0x"));
        field.prepend(QStringLiteral("0x"));
    }
    return field;
}

QString CsvField(const QString& field)
{
    // Quotes are added only for a comma, a quote or a line break. Inner quotes are doubled before
    // the outer pair goes on: a"b becomes "a""b".
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r')) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void AppendLine(QByteArray& buffer, TDiffListFormat form, const QStringList& fields)
{
    if (form == TDiffListFormat::Csv) {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString& f : fields) {
            quoted.append(CsvField(f));
        }
        buffer += quoted.join(u',').toUtf8();
        buffer += "\r\n";
    } else {
        // The text form has no quoting, so a tab or line break inside a field would shift the
        // columns.
        buffer += fields.join(u'\t').toUtf8();
        buffer += kTextLineEnd;
    }
}

} // namespace

QString DiffListTitle(int column)
{
    // Indexed by TDiffListColumn's values, so the order here must follow the enum. It is built
    // once, on the first call.
    static const QString titles[kDiffListColumns] = {
        QStringLiteral("種類"),          QStringLiteral("左アドレス"),
        QStringLiteral("左の長さ"),      QStringLiteral("右アドレス"),
        QStringLiteral("右の長さ"),      QStringLiteral("左の先頭バイト"),
        QStringLiteral("右の先頭バイト")};
    return column >= 0 && column < kDiffListColumns ? titles[column] : QString();
}

QString FirstBytesText(const TByteSource& input, std::int64_t pos, std::int64_t len)
{
    std::uint8_t bytes[kFirstBytes];
    // Capping the request at kFirstBytes keeps the read inside the array. Near the end of the
    // input fewer bytes may come back, and just those are shown.
    const std::int64_t got = input.ReadAt(pos, bytes, std::min<std::int64_t>(len, kFirstBytes));
    if (got <= 0) {
        return QString();
    }
    // Trimming matters to WrittenField too: a space left at either end would become a stray "0x".
    return DumpText(bytes, static_cast<int>(got)).trimmed();
}

QString DiffListField(const THunk& hunk, int column, const TByteSource& left,
                      const TByteSource& right)
{
    // A column outside the enum matches no case and ends at the empty string below.
    switch (static_cast<TDiffListColumn>(column)) {
    case TDiffListColumn::Kind:
        return HunkKindText(hunk.Kind);
    case TDiffListColumn::LeftAddress:
        return AddressText(hunk.LeftPos);
    case TDiffListColumn::LeftLength:
        return QString::number(hunk.LeftLen);
    case TDiffListColumn::RightAddress:
        return AddressText(hunk.RightPos);
    case TDiffListColumn::RightLength:
        return QString::number(hunk.RightLen);
    case TDiffListColumn::LeftBytes:
        return FirstBytesText(left, hunk.LeftPos, hunk.LeftLen);
    case TDiffListColumn::RightBytes:
        return FirstBytesText(right, hunk.RightPos, hunk.RightLen);
    }
    return QString();
}

QString AgreePercentText(double share)
{
    if (share >= 1.0) {
        return QStringLiteral("100");
    }
    // Cut, not rounded: files that differ in one byte of millions must not read as 100.
    const double hundredths = std::floor(std::max(share, 0.0) * 10000.0);
    // With a share of 0.999999, 9999.99 is cut to 9999 and reads "99.99". A negative share reads
    // "0.00".
    return QString::number(hundredths / 100.0, 'f', 2);
}

QString DiffListTotalsText(const TAlignTotals& t)
{
    if (t.Hunks == 0) {
        return QStringLiteral("相違はありません");
    }
    // Each arg call fills the lowest marker still open, so the calls must keep the order of %1 to
    // %5; the last call fills %6 and %7 together.
    return QStringLiteral(
               "相違 %1 箇所（置換 %2・挿入 %3・削除 %4）　異なるバイト %5　一致 %6%　%7")
        .arg(t.Hunks)
        .arg(t.Replaces)
        .arg(t.Inserts)
        .arg(t.Deletes)
        .arg(t.DifferingBytes)
        .arg(AgreePercentText(t.AgreeShare), t.Shifted
                                                 ? QStringLiteral("同じデータがずれているだけです")
                                                 : QStringLiteral("内容の異なる箇所があります"));
}

void WriteAll(QIODevice& out, const char* data, std::int64_t n)
{
    std::int64_t done = 0;
    while (done < n) {
        const qint64 wrote = out.write(data + done, n - done);
        // A device may take part of the data: if 60 of 100 bytes go out, the next round offers the
        // other 40. Zero counts as a failure as well, since otherwise the loop could spin without
        // moving on.
        if (wrote <= 0) {
            throw EWriteError(out.errorString());
        }
        done += wrote;
    }
}

// The device and both inputs are kept by reference and must outlive the writer.
TDiffListWriter::TDiffListWriter(QIODevice& out, TDiffListFormat form, const TByteSource& left,
                                 const TByteSource& right)
    : FOut(out), FForm(form), FLeft(left), FRight(right)
{
    // The mark has to be the very first bytes of the output, so it goes into the buffer ahead of
    // the titles.
    if (form == TDiffListFormat::Csv) {
        FBuffer += "\xEF\xBB\xBF";
    }
    QStringList titles;
    for (int c = 0; c < kDiffListColumns; ++c) {
        titles.append(WrittenTitle(c));
    }
    Line(titles);
}

void TDiffListWriter::Line(const QStringList& fields)
{
    AppendLine(FBuffer, FForm, fields);
    // Checked after a whole line is in, so the buffer can pass 64 KiB by up to one line and a
    // flush ends on a line break.
    if (FBuffer.size() >= kWriteChunk) {
        Flush();
    }
}

void TDiffListWriter::Flush()
{
    // The buffer is emptied only after the write went through; when WriteAll throws, its contents
    // are still there.
    WriteAll(FOut, FBuffer.constData(), FBuffer.size());
    FBuffer.clear();
}

void TDiffListWriter::Row(const THunk& hunk)
{
    FFields.clear();
    // All fields are made before Line is called, so a read that fails here leaves no half row in
    // the buffer.
    for (int c = 0; c < kDiffListColumns; ++c) {
        FFields.append(WrittenField(hunk, c, FLeft, FRight));
    }
    Line(FFields);
}

void TDiffListWriter::End(const TAlignTotals& totals)
{
    // CSV gets no totals line, which keeps every record at the same seven columns.
    if (FForm == TDiffListFormat::Text) {
        AppendLine(FBuffer, FForm, {QStringLiteral("合計"), DiffListTotalsText(totals)});
    }
    Flush();
}

bool WriteDiffList(QIODevice& out, TDiffListFormat form, const std::vector<THunk>& hunks,
                   const TAlignTotals& totals, const TByteSource& left, const TByteSource& right,
                   const TAlignProgress& progress, const TStop& stop)
{
    TDiffListWriter writer(out, form, left, right);
    const auto rows = static_cast<std::int64_t>(hunks.size());
    for (std::int64_t row = 0; row < rows; ++row) {
        // Row 0 passes this test too, so a stop set beforehand ends the call before the first row.
        // Returning here skips End: pieces already flushed stay in the device and the buffered
        // rest is dropped, so the output is incomplete.
        if (row % kRowsPerReport == 0) {
            if (stop.Requested()) {
                return false;
            }
            if (progress) {
                progress(row, rows);
            }
        }
        writer.Row(hunks[static_cast<std::size_t>(row)]);
    }
    // An empty list skips the loop, and with it the stop check, but still gets its titles and, as
    // text, its totals. The closing progress call comes after this last flush.
    writer.End(totals);
    if (progress) {
        progress(rows, rows);
    }
    return true;
}
