#include "LogStore.h"

#include "DumpFormat.h"
#include "LogRunList.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {
// Text rows are known to the run list by a 32-bit pool index.
constexpr std::int64_t kMaxTexts = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

// Heap bytes of a string's buffer: header and capacity (static text holds none).
std::int64_t StringBytes(const QString& s)
{
    const qsizetype capacity = s.capacity();
    return capacity == 0 ? 0 : 16 + (capacity + 1) * static_cast<std::int64_t>(sizeof(char16_t));
}
// The line of the row `offset` rows into a run of records.
std::int64_t LineOf(const TLogEntry& e, std::int64_t offset)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(e.Line) +
                                     static_cast<std::uint64_t>(offset));
}
} // namespace

struct TLogStore::TImpl
{
    TLogRunList FRuns;
    // Plain text rows; a removed row's slot is emptied and reused.
    std::vector<QString> FTexts;
    std::vector<std::int32_t> FFreeTexts;
    // The last row, the one without a break.
    QString FTail;
    // Appends during a comparison repeat the same stamp many times: its key (and
    // the check that the key gives the stamp back) is worked out once.
    TLogStamp FLastStamp;
    std::int64_t FLastKey = 0;

    bool CanAddTexts(std::int64_t n) const
    {
        const auto live = static_cast<std::int64_t>(FTexts.size() - FFreeTexts.size());
        return live + n <= kMaxTexts;
    }

    std::int64_t AddText(QString text)
    {
        if (!FFreeTexts.empty()) {
            const std::int32_t index = FFreeTexts.back();
            FFreeTexts.pop_back();
            FTexts[static_cast<std::size_t>(index)] = std::move(text);
            return index;
        }
        FTexts.push_back(std::move(text));
        return static_cast<std::int64_t>(FTexts.size()) - 1;
    }

    void FreeText(std::int64_t index)
    {
        FTexts[static_cast<std::size_t>(index)] = QString();
        FFreeTexts.push_back(static_cast<std::int32_t>(index));
    }

    // An entry after text typed in the last row first ends that row.
    void EndTail()
    {
        if (!FTail.isEmpty()) {
            FRuns.Push(TLogEntry::Text(AddText(std::exchange(FTail, QString()))));
        }
    }

    // Records for `rows` lines from `line` on, under the last stamp: added to the last
    // run while it takes them, then in new runs.
    void AddRecords(TLogKind kind, std::int64_t line, std::int64_t rows)
    {
        while (rows > 0) {
            std::int64_t taken = FRuns.ExtendBy(kind, FLastKey, line, rows);
            if (taken == 0) {
                TLogEntry e;
                e.Kind = kind;
                e.Line = line;
                e.Key = FLastKey;
                FRuns.Push(e);
                taken = 1;
            }
            rows -= taken;
            if (rows > 0) {
                line += taken; // never past the last line asked for, which may be the largest
            }
        }
    }
};

TLogStore::TLogStore() : FImpl(std::make_unique<TImpl>())
{
    FImpl->FRuns.Push(TLogEntry::Text(
        FImpl->AddText(QStringLiteral("**********ログ\u3000ウインドウ***************"))));
}

TLogStore::~TLogStore() = default;

QString TLogStore::MessageText(TLogKind kind, std::int64_t line)
{
    switch (kind) {
    case TLogKind::CompareStart:
        return QStringLiteral("比較を開始します。");
    case TLogKind::LineDiffer:
        return QStringLiteral("不一致です。 アドレス(hex)") + AddressRange(line);
    case TLogKind::LineAgree:
        return QStringLiteral("一致しています。 アドレス(Hex)") + AddressRange(line);
    case TLogKind::CompareEnd:
        return QStringLiteral("比較終了しました。");
    case TLogKind::Cancelled:
        return QStringLiteral("操作はユーザーにより取り消されました。");
    }
    return {};
}

void TLogStore::Append(const TLogStamp& stamp, const QString& message)
{
    TImpl& d = *FImpl;
    const std::vector<QString> rows = SplitBreaks(StampText(stamp) + message);
    // A log that cannot take more loses the entry, as a full log view would.
    if (!d.CanAddTexts(static_cast<std::int64_t>(rows.size()) + 1)) {
        return;
    }
    d.EndTail();
    for (const QString& row : rows) {
        d.FRuns.Push(TLogEntry::Text(d.AddText(row)));
    }
    Touch();
}

void TLogStore::AppendRecord(const TLogStamp& stamp, TLogKind kind, std::int64_t line)
{
    TImpl& d = *FImpl;
    if (!(stamp == d.FLastStamp)) {
        const std::int64_t key = stamp.Key();
        // A stamp that its key does not give back (a leap second, a date out of the
        // calendar) cannot be kept as a key: keep its text instead.
        if (!(TLogStamp::FromKey(key) == stamp)) {
            Append(stamp, MessageText(kind, line));
            return;
        }
        d.FLastStamp = stamp;
        d.FLastKey = key;
    }
    if (!d.FTail.isEmpty()) {
        if (!d.CanAddTexts(1)) {
            return;
        }
        d.EndTail();
    }
    d.AddRecords(kind, line, 1);
    Touch();
}

void TLogStore::AppendRecords(const TLogStamp& stamp, TLogKind kind, std::int64_t first,
                              std::int64_t count)
{
    if (count <= 0) {
        return;
    }
    // The first record settles the stamp and the tail as a single one would.
    TImpl& d = *FImpl;
    const std::int64_t rowsBefore = d.FRuns.Rows();
    AppendRecord(stamp, kind, first);
    if (!(stamp == d.FLastStamp) || d.FRuns.Rows() == rowsBefore) {
        // A stamp kept as text (every record is a text entry of its own), or a log that
        // took no more: one at a time, as the caller would.
        for (std::int64_t k = 1; k < count; ++k) {
            AppendRecord(stamp, kind, first + k);
        }
        return;
    }
    d.AddRecords(kind, first + 1, count - 1);
    Touch();
}

std::int64_t TLogStore::RowCount() const
{
    return FImpl->FRuns.Rows() + 1;
}

std::optional<TLogRecord> TLogStore::RecordAt(std::int64_t row) const
{
    const TImpl& d = *FImpl;
    if (row < 0 || row >= d.FRuns.Rows()) {
        return std::nullopt;
    }
    std::int64_t offset = 0;
    const TLogEntry e = d.FRuns.Find(row, offset);
    if (e.IsText) {
        return std::nullopt;
    }
    return TLogRecord{e.Kind, LineOf(e, offset)};
}

QString TLogStore::RowText(std::int64_t row) const
{
    const TImpl& d = *FImpl;
    const std::int64_t lines = d.FRuns.Rows();
    if (row < 0 || row > lines) {
        return {};
    }
    if (row == lines) {
        return d.FTail;
    }
    std::int64_t offset = 0;
    const TLogEntry e = d.FRuns.Find(row, offset);
    if (e.IsText) {
        return d.FTexts[static_cast<std::size_t>(e.Line)];
    }
    return StampText(TLogStamp::FromKey(e.Key)) + MessageText(e.Kind, LineOf(e, offset));
}

TTextPos TLogStore::Replace(TTextPos from, TTextPos to, const QString& text)
{
    TImpl& d = *FImpl;
    TEdit e = BeginEdit(from, to, text);
    if (!e.Changes()) {
        return e.From;
    }
    // Rows From.Row to To.Row give way to the new rows; when the last row is among
    // them, the last new row takes its place.
    const std::int64_t lines = d.FRuns.Rows();
    const bool tailTouched = e.To.Row == lines;
    const auto newLines = static_cast<std::int64_t>(e.Rows.size()) - (tailTouched ? 1 : 0);
    if (!d.CanAddTexts(newLines)) {
        return e.From;
    }
    std::vector<TLogEntry> insert;
    insert.reserve(static_cast<std::size_t>(newLines));
    for (std::int64_t i = 0; i < newLines; ++i) {
        insert.push_back(
            TLogEntry::Text(d.AddText(std::move(e.Rows[static_cast<std::size_t>(i)]))));
    }
    if (tailTouched) {
        d.FTail = std::move(e.Rows.back());
    }
    std::vector<std::int64_t> freed;
    d.FRuns.Splice(e.From.Row, tailTouched ? lines : e.To.Row + 1, insert, freed);
    for (const std::int64_t index : freed) {
        d.FreeText(index);
    }
    Touch();
    return e.After;
}

std::int64_t TLogStore::MemoryUsage() const
{
    const TImpl& d = *FImpl;
    std::int64_t bytes = static_cast<std::int64_t>(sizeof(*this) + sizeof(TImpl)) +
                         d.FRuns.MemoryUsage() - static_cast<std::int64_t>(sizeof(TLogRunList));
    bytes += static_cast<std::int64_t>(d.FTexts.capacity() * sizeof(QString) +
                                       d.FFreeTexts.capacity() * sizeof(std::int32_t));
    for (const QString& s : d.FTexts) {
        bytes += StringBytes(s);
    }
    return bytes + StringBytes(d.FTail);
}
