#include "AlignedDump.h"

#include "AlignRowText.h"
#include "Application.h"
#include "DumpAddress.h"
#include "Exception.h"
#include "InputDialog.h"
#include "OverviewStrip.h"
#include "QtColour.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Rows shown above a hunk that a jump brings into view, so that the equal bytes before
// it show where it starts.
constexpr std::int64_t kContextRows = 2;
// Hunks looked at for one pixel row of the overview strip at most.
constexpr std::int64_t kStripHunks = 256;

const QColor kAddress(0x60, 0x60, 0x60);
const QColor kGapFore(0x8C, 0x8C, 0x8C);
const QColor kGapBack(0xE2, 0xE2, 0xE2);
const QColor kUnreadBack(0xFF, 0xE8, 0xA0);

// Pale backgrounds of the rows of each kind, and the strip's colours of the same kinds.
QColor RowBack(TAlignRowKind kind)
{
    switch (kind) {
    case TAlignRowKind::Replace:
        return {0xFF, 0xEC, 0xEC};
    case TAlignRowKind::Insert:
        return {0xE6, 0xF5, 0xE6};
    case TAlignRowKind::Delete:
        return {0xFF, 0xF0, 0xDC};
    case TAlignRowKind::Equal:
        break;
    }
    return {};
}

QRgb StripColour(TAlignRowKind kind)
{
    switch (kind) {
    case TAlignRowKind::Replace:
        return qRgb(0xE0, 0x20, 0x20);
    case TAlignRowKind::Insert:
        return qRgb(0x20, 0xA0, 0x20);
    case TAlignRowKind::Delete:
        return qRgb(0xE0, 0x80, 0x00);
    case TAlignRowKind::Equal:
        break;
    }
    return qRgb(0xC4, 0xD4, 0xEE);
}

QColor KindFore(TAlignRowKind kind)
{
    return kind == TAlignRowKind::Equal ? QtColour(clBlue) : QColor(StripColour(kind)).darker(130);
}

TRowView::TRun Run(const TAlignPiece& piece, TAlignRowKind kind)
{
    const QColor back = RowBack(kind);
    switch (piece.Role) {
    case TAlignPieceRole::Address:
        return {piece.Text, kAddress, back};
    case TAlignPieceRole::Same:
        return {piece.Text, QtColour(clBlue), back};
    case TAlignPieceRole::Differ:
        return {piece.Text, QtColour(clRed), back};
    case TAlignPieceRole::Gap:
        return {piece.Text, kGapFore, kGapBack};
    case TAlignPieceRole::Unread:
        return {piece.Text, QColor(), kUnreadBack};
    case TAlignPieceRole::Kind:
        return {piece.Text, KindFore(kind), back};
    case TAlignPieceRole::Blank:
        break;
    }
    return {piece.Text, QColor(), back};
}

// Reads the bytes of rows[0 .. n) of one side: at once where they lie together (they
// always do), row by row where that read fails, so that only the rows that cannot be
// read show so. ok[i] says whether row i's bytes are in `bytes` at offset[i].
struct TSideBytes
{
    std::vector<std::uint8_t> Bytes;
    std::vector<std::int64_t> Offset;
    std::vector<bool> Ok;
};

void ReadSide(const TAlignedBytes& source, bool right, const std::vector<TAlignRow>& rows,
              TSideBytes& out)
{
    const std::size_t n = rows.size();
    out.Offset.assign(n, 0);
    out.Ok.assign(n, true);
    if (n == 0) {
        return;
    }
    const auto pos = [right](const TAlignRow& r) { return right ? r.RightPos : r.LeftPos; };
    const auto count = [right](const TAlignRow& r) { return right ? r.RightCount : r.LeftCount; };
    const std::int64_t start = pos(rows.front());
    const std::int64_t end = pos(rows.back()) + count(rows.back());
    out.Bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(end - start, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        out.Offset[i] = pos(rows[i]) - start;
    }
    if (source.Read(right, start, end - start, out.Bytes.data())) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out.Ok[i] =
            source.Read(right, pos(rows[i]), count(rows[i]), out.Bytes.data() + out.Offset[i]);
    }
}

const std::uint8_t* RowBytes(const TSideBytes& side, std::size_t i)
{
    return side.Ok[i] ? side.Bytes.data() + side.Offset[i] : nullptr;
}

} // namespace

TAlignedDump::TAlignedDump(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    View = new TRowView(this);
    View->setAccessibleName(QStringLiteral("整列表示"));
    Strip = new TOverviewStrip(this);
    Strip->setAccessibleName(QStringLiteral("全体の概観"));
    Strip->setToolTip(QStringLiteral(
        "ファイル全体の相違（赤: 置換、緑: 挿入、橙: 削除）。クリックでその位置へ移ります"));
    layout->addWidget(View, 1);
    layout->addWidget(Strip);

    View->OnRows = [this](std::int64_t first, std::int64_t count, TRowView::TRows& out) {
        FillRows(first, count, out);
    };
    View->OnSpoken = [this](std::int64_t row) { return Spoken(row); };
    View->OnScrolled = [this](std::int64_t top) { Scrolled(top); };
    Strip->OnColours = [this](std::vector<QRgb>& colours) { StripColours(colours); };
    Strip->OnPick = [this](double share) { PickShare(share); };
}

TAlignedDump::~TAlignedDump() = default;

void TAlignedDump::StripColours(std::vector<QRgb>& colours) const
{
    const std::int64_t rows = FRows.Count();
    const auto h = static_cast<std::int64_t>(colours.size());
    if (rows == 0 || h == 0) {
        return;
    }
    const QColor equal(StripColour(TAlignRowKind::Equal));
    const double per = static_cast<double>(rows) / static_cast<double>(h);
    for (std::int64_t y = 0; y < h; ++y) {
        const auto from = static_cast<std::int64_t>(std::floor(static_cast<double>(y) * per));
        // Every row that the pixel row touches, even in part: a hunk of one row among
        // fewer rows than pixels still shows.
        const auto to = std::max(
            from + 1, static_cast<std::int64_t>(std::ceil(static_cast<double>(y + 1) * per)));
        // The hunks with rows in the pixel row's stretch, from the first one found by
        // search, a few hundred at most (past that the stretch is changed through and
        // through anyway): a paint costs O(height × log hunks) however many hunks.
        std::int64_t changed[4] = {0, 0, 0, 0};
        std::int64_t any = 0;
        for (std::int64_t j = std::max<std::int64_t>(FRows.HunkNear(from), 0), seen = 0;
             j < FRows.HunkCount() && FRows.HunkFirstRow(j) < to && seen < kStripHunks;
             ++j, ++seen) {
            const std::int64_t first = FRows.HunkFirstRow(j);
            const std::int64_t in = std::min(to, first + FRows.HunkRows(j)) - std::max(from, first);
            if (in > 0) {
                changed[static_cast<int>(FRows.Row(first).Kind)] += in;
                any += in;
            }
        }
        if (any == 0) {
            colours[static_cast<std::size_t>(y)] = equal.rgb();
            continue;
        }
        // The kind that holds most of the stretch, paler the less of it is changed, but
        // never so pale that a one-byte hunk among megabytes goes unseen.
        const auto most = static_cast<TAlignRowKind>(
            std::max_element(std::begin(changed), std::end(changed)) - std::begin(changed));
        const QColor kind(StripColour(most));
        const double share =
            0.4 + 0.6 * std::min(1.0, static_cast<double>(any) / static_cast<double>(to - from));
        const auto mix = [share](int a, int b) {
            return static_cast<int>(std::lround(a + (b - a) * share));
        };
        colours[static_cast<std::size_t>(y)] =
            qRgb(mix(equal.red(), kind.red()), mix(equal.green(), kind.green()),
                 mix(equal.blue(), kind.blue()));
    }
}

void TAlignedDump::SetPair(std::shared_ptr<const std::vector<THunk>> hunks, std::int64_t leftSize,
                           std::int64_t rightSize, TAlignedBytes bytes)
{
    FRows = TAlignRows(std::move(hunks), leftSize, rightSize);
    FBytes = std::move(bytes);
    FDigits = AlignAddressDigits(leftSize, rightSize);
    FPlacing = true;
    View->SetRowCount(FRows.Count());
    View->SetTop(0);
    View->SetCurrentRow(0);
    FPlacing = false;
    Strip->SetRevision(++FRevision);
    View->Commands = Commands();
    Scrolled(View->Top());
}

std::vector<TCommand> TAlignedDump::Commands()
{
    // The texts and keys of the panes' own jumps, so that F6 means the same everywhere.
    const bool hunks = FRows.HunkCount() > 0;
    const bool rows = FRows.Count() > 0;
    return {
        {QStringLiteral("次の相違へ(&N)"),
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_Down)},
         hunks,
         [this] { StepHunk(true); }},
        {QStringLiteral("前の相違へ(&B)"),
         {QKeySequence(Qt::SHIFT | Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_Up)},
         hunks,
         [this] { StepHunk(false); }},
        {QStringLiteral("アドレスへ移動(&G)..."),
         {QKeySequence(Qt::CTRL | Qt::Key_G)},
         rows,
         [this] { AskAddress(); }},
        {QStringLiteral("コピー(&C)"), CopyKeys(), rows, [this] { CopySelection(); }},
    };
}

void TAlignedDump::Clear()
{
    SetPair(std::make_shared<const std::vector<THunk>>(), 0, 0, TAlignedBytes());
}

void TAlignedDump::FillRows(std::int64_t first, std::int64_t count, TRowView::TRows& out)
{
    std::vector<TAlignRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        rows.push_back(FRows.Row(first + i));
    }
    TSideBytes left;
    TSideBytes right;
    ReadSide(FBytes, false, rows, left);
    ReadSide(FBytes, true, rows, right);
    std::vector<TAlignPiece> pieces;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        AlignRowPieces(rows[i], RowBytes(left, i), RowBytes(right, i), FDigits, pieces);
        auto& runs = out[i];
        for (const TAlignPiece& p : pieces) {
            runs.push_back(Run(p, rows[i].Kind));
        }
    }
}

QString TAlignedDump::Spoken(std::int64_t row) const
{
    if (row < 0 || row >= FRows.Count()) {
        return {};
    }
    const TAlignRow r = FRows.Row(row);
    std::uint8_t left[TAlignRows::kRowBytes];
    std::uint8_t right[TAlignRows::kRowBytes];
    const bool leftOk = FBytes.Read(false, r.LeftPos, r.LeftCount, left);
    const bool rightOk = FBytes.Read(true, r.RightPos, r.RightCount, right);
    return AlignRowSpoken(r, leftOk ? left : nullptr, rightOk ? right : nullptr);
}

void TAlignedDump::Scrolled(std::int64_t top)
{
    const double rows = static_cast<double>(std::max<std::int64_t>(FRows.Count(), 1));
    Strip->SetMark(static_cast<double>(top) / rows,
                   static_cast<double>(top + View->PageRows()) / rows);
    if (!FPlacing && OnTopHunk && FRows.HunkCount() > 0) {
        OnTopHunk(FRows.HunkNear(top));
    }
}

void TAlignedDump::Place(std::int64_t row)
{
    FPlacing = true;
    View->SetTop(row - kContextRows);
    View->SetCurrentRow(row);
    FPlacing = false;
    Scrolled(View->Top());
}

void TAlignedDump::ShowHunk(std::int64_t hunk)
{
    if (hunk < 0 || hunk >= FRows.HunkCount()) {
        return;
    }
    Place(FRows.HunkFirstRow(hunk));
}

void TAlignedDump::StepHunk(bool forward)
{
    const std::int64_t n = FRows.HunkCount();
    if (n == 0) {
        return;
    }
    const TAlignRow row = FRows.Row(View->CurrentRow());
    const bool inHunk = row.Kind != TAlignRowKind::Equal;
    std::int64_t next = forward ? (inHunk ? row.Hunk + 1 : row.Hunk) : row.Hunk - 1;
    next = (next % n + n) % n;
    ShowHunk(next);
    if (OnStepped) {
        OnStepped(next);
    }
}

void TAlignedDump::GoToAddress(bool right, std::int64_t address)
{
    Place(FRows.RowOfAddress(right, address));
    if (OnTopHunk && FRows.HunkCount() > 0) {
        OnTopHunk(FRows.HunkNear(View->CurrentRow()));
    }
}

void TAlignedDump::AskAddress()
{
    if (FDialog) {
        FDialog->raise();
        FDialog->activateWindow();
        return;
    }
    // "左 1A2B" or "右 1A2B" (L, R as well); an address alone is the left file's.
    const auto parse = [](QString text) -> std::optional<std::pair<bool, std::int64_t>> {
        text = text.trimmed();
        bool right = false;
        if (text.startsWith(u'右') || text.startsWith(u'R') || text.startsWith(u'r')) {
            right = true;
            text.remove(0, 1);
        } else if (text.startsWith(u'左') || text.startsWith(u'L') || text.startsWith(u'l')) {
            text.remove(0, 1);
        }
        const std::optional<std::int64_t> address = ParseHexAddress(text);
        if (!address) {
            return std::nullopt;
        }
        return std::pair{right, *address};
    };
    auto* dialog = new TInputDialog(window(), QStringLiteral("アドレスへ移動"),
                                    QStringLiteral("移動先のアドレス（16 進数、右のファイルは"
                                                   "「右 1A2B」）(&A):"));
    dialog->OnCheck = [parse](const QString& text) {
        return parse(text) ? QString()
                           : QStringLiteral("16 進数のアドレスを入力してください（例: 1A2B、"
                                            "右 0x1A2B、左 1A2Bh）。");
    };
    dialog->OnAccept = [this, parse](const QString& text) {
        const auto [right, address] = *parse(text);
        GoToAddress(right, address);
    };
    connect(dialog, &QObject::destroyed, this, [this] { FDialog = nullptr; });
    FDialog = dialog;
    dialog->Ask();
}

void TAlignedDump::PickShare(double share)
{
    if (FRows.Count() == 0) {
        return;
    }
    const auto row = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(share * static_cast<double>(FRows.Count())), 0,
        FRows.Count() - 1);
    // The row picked stands in the middle of the page.
    View->SetTop(row - View->PageRows() / 2);
    View->SetCurrentRow(row);
}

QString TAlignedDump::SelectedText() const
{
    const auto [first, last] = View->Selection();
    if (FRows.Count() == 0) {
        return {};
    }
    if (last - first + 1 > kMaxCopyRows) {
        throw Exception(QStringLiteral("選択した行が多すぎるため、コピーできません（%1 行まで）")
                            .arg(kMaxCopyRows));
    }
    QString text;
    std::uint8_t left[TAlignRows::kRowBytes];
    std::uint8_t right[TAlignRows::kRowBytes];
    for (std::int64_t i = first; i <= last; ++i) {
        const TAlignRow r = FRows.Row(i);
        const bool leftOk = FBytes.Read(false, r.LeftPos, r.LeftCount, left);
        const bool rightOk = FBytes.Read(true, r.RightPos, r.RightCount, right);
        // Lines end in "\n": the clipboard gives them the system's own line end.
        text +=
            AlignRowLine(r, leftOk ? left : nullptr, rightOk ? right : nullptr, FDigits) + u'\n';
    }
    return text;
}

void TAlignedDump::CopySelection()
{
    QGuiApplication::clipboard()->setText(SelectedText());
}
