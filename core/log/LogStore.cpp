#include "LogStore.h"

#include "DumpFormat.h"
#include "LogRunList.h"

#include <algorithm>
#include <limits>
#include <memory>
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

// The plain text rows, shared with the cuts that hold some of them: a slot that a cut
// holds stays taken until the cut goes back in or is dropped.
struct TLogStore::TTexts
{
    std::vector<QString> Strings;
    // Slots emptied, to be reused.
    std::vector<std::int32_t> Free;

    bool CanAdd(std::int64_t n) const
    {
        const auto live = static_cast<std::int64_t>(Strings.size() - Free.size());
        return live + n <= kMaxTexts;
    }

    std::int64_t Add(QString text)
    {
        if (!Free.empty()) {
            const std::int32_t index = Free.back();
            Free.pop_back();
            Strings[static_cast<std::size_t>(index)] = std::move(text);
            return index;
        }
        Strings.push_back(std::move(text));
        return static_cast<std::int64_t>(Strings.size()) - 1;
    }

    void Release(std::int64_t index)
    {
        Strings[static_cast<std::size_t>(index)] = QString();
        Free.push_back(static_cast<std::int32_t>(index));
    }
};

class TLogStore::TCut : public TRowCut
{
public:
    explicit TCut(std::shared_ptr<TTexts> texts) : FTexts(std::move(texts)) {}
    ~TCut() override
    {
        // Dropped without going back in: its text rows are nobody's now.
        std::vector<std::int64_t> held;
        FRuns.Texts(held);
        for (const std::int64_t index : held) {
            FTexts->Release(index);
        }
    }
    TCut(const TCut&) = delete;
    TCut& operator=(const TCut&) = delete;

    std::int64_t Rows() const override { return FRuns.Count() + (FHasTail ? 1 : 0); }
    std::int64_t MemoryUsage() const override
    {
        std::vector<std::int64_t> held;
        FRuns.Texts(held);
        std::int64_t bytes = static_cast<std::int64_t>(sizeof(*this)) + FRuns.MemoryUsage() +
                             StringBytes(FTail);
        for (const std::int64_t index : held) {
            bytes += StringBytes(FTexts->Strings[static_cast<std::size_t>(index)]);
        }
        return bytes;
    }

    std::shared_ptr<TTexts> FTexts;
    TLogRunList::TRows FRuns;
    bool FHasTail = false;
    QString FTail;
};

struct TLogStore::TImpl
{
    TLogRunList FRuns;
    std::shared_ptr<TTexts> FTexts = std::make_shared<TTexts>();
    // The last row, the one without a break.
    QString FTail;
    // Appends during a comparison repeat the same stamp many times: its key (and
    // the check that the key gives the stamp back) is worked out once.
    TLogStamp FLastStamp;
    std::int64_t FLastKey = 0;

    bool CanAddTexts(std::int64_t n) const { return FTexts->CanAdd(n); }
    std::int64_t AddText(QString text) { return FTexts->Add(std::move(text)); }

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
    ChangedFrom(d.FRuns.Rows());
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
    ChangedFrom(d.FRuns.Rows());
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
        return d.FTexts->Strings[static_cast<std::size_t>(e.Line)];
    }
    return StampText(TLogStamp::FromKey(e.Key)) + MessageText(e.Kind, LineOf(e, offset));
}

TTextPos TLogStore::Replace(TTextPos from, TTextPos to, const QString& text)
{
    return Edit(from, to, text, nullptr);
}

void TLogStore::ReplaceKept(TTextPos from, TTextPos to, const QString& text, TKeptEdit& kept)
{
    Edit(from, to, text, &kept);
}

TTextPos TLogStore::Edit(TTextPos from, TTextPos to, const QString& text, TKeptEdit* kept)
{
    TImpl& d = *FImpl;
    TEdit e = BeginEdit(from, to, text);
    if (kept != nullptr) {
        *kept = TKeptEdit();
        kept->From = kept->After = e.From;
        kept->To = e.To;
    }
    if (!e.Changes()) {
        return e.From;
    }
    // Rows From.Row to To.Row give way to the new rows; when the last row is among
    // them, the last new row takes its place.
    const std::int64_t lines = d.FRuns.Rows();
    const bool tailTouched = e.To.Row == lines;
    const auto newRows = static_cast<std::int64_t>(e.Rows.size());
    const std::int64_t newLines = newRows - (tailTouched ? 1 : 0);
    if (!d.CanAddTexts(newLines)) {
        return e.From;
    }
    std::vector<TLogEntry> insert;
    insert.reserve(static_cast<std::size_t>(newLines));
    for (std::int64_t i = 0; i < newLines; ++i) {
        insert.push_back(
            TLogEntry::Text(d.AddText(std::move(e.Rows[static_cast<std::size_t>(i)]))));
    }
    auto cut = std::make_unique<TCut>(d.FTexts);
    if (tailTouched) {
        cut->FHasTail = true;
        cut->FTail = std::exchange(d.FTail, std::move(e.Rows.back()));
    }
    cut->FRuns = d.FRuns.Swap(e.From.Row, tailTouched ? lines : e.To.Row + 1,
                              TLogRunList::Pack(insert));
    if (kept != nullptr) {
        kept->After = e.After;
        kept->FirstRow = e.From.Row;
        kept->Rows = newRows;
        kept->Cut = std::move(cut);
    } else {
        ChangedFrom(e.From.Row);
    }
    Touch();
    return e.After;
}

std::unique_ptr<TRowCut> TLogStore::SwapRows(std::int64_t first, std::int64_t count,
                                             std::unique_ptr<TRowCut> cut)
{
    TImpl& d = *FImpl;
    auto* in = dynamic_cast<TCut*>(cut.get());
    if (in == nullptr || in->FTexts != d.FTexts || count <= 0 || first < 0 ||
        first + count > RowCount()) {
        return nullptr;
    }
    const std::int64_t lines = d.FRuns.Rows();
    const bool tailTouched = first + count - 1 == lines;
    auto out = std::make_unique<TCut>(d.FTexts);
    if (tailTouched) {
        out->FHasTail = true;
        out->FTail = std::exchange(d.FTail, std::move(in->FTail));
    }
    // The rows going in take their text slots with them: the cut left empty frees none.
    out->FRuns = d.FRuns.Swap(first, tailTouched ? lines : first + count, std::move(in->FRuns));
    Touch();
    return out;
}

std::int64_t TLogStore::MemoryUsage() const
{
    const TImpl& d = *FImpl;
    std::int64_t bytes = static_cast<std::int64_t>(sizeof(*this) + sizeof(TImpl)) +
                         d.FRuns.MemoryUsage() - static_cast<std::int64_t>(sizeof(TLogRunList));
    const TTexts& texts = *d.FTexts;
    bytes += static_cast<std::int64_t>(sizeof(TTexts) + texts.Strings.capacity() * sizeof(QString) +
                                       texts.Free.capacity() * sizeof(std::int32_t));
    for (const QString& s : texts.Strings) {
        bytes += StringBytes(s);
    }
    return bytes + StringBytes(d.FTail);
}
