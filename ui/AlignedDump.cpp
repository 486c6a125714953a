/*
 * Shows two files as one run of rows aligned by their hunks, with a strip beside it that pictures
 * the whole. SetPair must come first with the hunks, sizes and byte readers; the view and the
 * strip then fetch what they show through callbacks. Jumps by hunk or address end in Place, and
 * Scrolled keeps the strip's mark in step and reports the hunk near the top. FPlacing, raised
 * while SetPair and Place move the view, holds that report back until top and current row agree.
 */
#include "AlignedDump.h"

#include "AlignRowText.h"
#include "Application.h"
#include "DumpAddress.h"
#include "Exception.h"
#include "InputDialog.h"
#include "OverviewStrip.h"
#include "WrapNotice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <algorithm>

namespace {

// Rows shown above a hunk that a jump brings into view, so that the equal bytes before
// it show where it starts.
constexpr std::int64_t kContextRows = 2;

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
    // Stretch 1 gives the view the spare width; the strip has none and keeps its own.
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

void TAlignedDump::SetPair(std::shared_ptr<const std::vector<THunk>> hunks, std::int64_t leftSize,
                           std::int64_t rightSize, TAlignedBytes bytes)
{
    // Rows, bytes and digits are replaced before the view hears of a new row count, since it may
    // ask for rows through OnRows from then on.
    FRows = TAlignRows(std::move(hunks), leftSize, rightSize);
    FBytes = std::move(bytes);
    FDigits = AlignAddressDigits(leftSize, rightSize);
    FPlacing = true;
    View->SetRowCount(FRows.Count());
    View->SetTop(0);
    View->SetCurrentRow(0);
    FPlacing = false;
    // The number goes up with each pair, so the strip never gets the same revision for two of
    // them.
    Strip->SetRevision(++FRevision);
    // Built anew for each pair, because the enabled flags are fixed from the counts at this
    // moment.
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
    // An empty list, not a null one, goes the usual way: with no rows or hunks the commands are
    // disabled and OnTopHunk stays silent.
    SetPair(std::make_shared<const std::vector<THunk>>(), 0, 0, TAlignedBytes());
}

QString TAlignedDump::Spoken(std::int64_t row) const
{
    if (row < 0 || row >= FRows.Count()) {
        return {};
    }
    const TAlignRow r = FRows.Row(row);
    std::uint8_t left[TAlignRows::kRowBytes];
    std::uint8_t right[TAlignRows::kRowBytes];
    // A side with no bytes in this row counts as read, so its buffer is passed on unfilled and
    // only the counts in r tell how much of it is valid.
    const bool leftOk = FBytes.Read(false, r.LeftPos, r.LeftCount, left);
    const bool rightOk = FBytes.Read(true, r.RightPos, r.RightCount, right);
    return AlignRowSpoken(r, leftOk ? left : nullptr, rightOk ? right : nullptr);
}

void TAlignedDump::Scrolled(std::int64_t top)
{
    // At least 1, so that an empty dump does not divide by zero. With 200 rows, top 50 and a page
    // of 20, the mark runs from 0.25 to 0.35.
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
    // Can be below zero: row 1 asks for top -1.
    View->SetTop(row - kContextRows);
    View->SetCurrentRow(row);
    FPlacing = false;
    // Called by hand because the reports made while FPlacing was set were dropped, and the top may
    // not have changed at all.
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
    // An equal row carries the number of the hunk after it, so going forward takes that number as
    // it is; from inside a hunk it takes the next one.
    const std::int64_t ahead = forward ? (inHunk ? row.Hunk + 1 : row.Hunk) : row.Hunk - 1;
    // Wraps at both ends, adding n because % keeps the sign. With 3 hunks, 3 becomes 0 and -1
    // becomes 2; next then differs from ahead, which brings the notice.
    const std::int64_t next = (ahead % n + n) % n;
    ShowHunk(next);
    if (OnStepped) {
        OnStepped(next, next != ahead ? WrapNotice(forward) : QString());
    }
}

void TAlignedDump::GoToAddress(bool right, std::int64_t address)
{
    Place(FRows.RowOfAddress(right, address));
    // Place has reported the hunk near the top, which lies above the address; this later report,
    // from the row gone to, is the one that stands.
    if (OnTopHunk && FRows.HunkCount() > 0) {
        OnTopHunk(FRows.HunkNear(View->CurrentRow()));
    }
}

void TAlignedDump::AskAddress()
{
    // One dialog at a time: a second request brings the open one forward.
    if (FDialog) {
        FDialog->raise();
        FDialog->activateWindow();
        return;
    }
    // "左 1A2B" or "右 1A2B" (L, R as well); an address alone is the left file's.
    const auto parse = [](QString text) -> std::optional<std::pair<bool, std::int64_t>> {
        text = text.trimmed();
        bool right = false;
        // Neither R nor L is a hexadecimal digit, so the prefix cannot be mistaken for part of the
        // address.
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
        // Dereferenced without a test, so this must run only on text that OnCheck let through.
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
    // A share of 1.0 over 200 rows gives 200, one past the end, and is clamped to 199.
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
    // Both ends are included, so a selection of exactly kMaxCopyRows rows is still copied.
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
