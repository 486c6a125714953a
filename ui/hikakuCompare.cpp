// TForm1::N4Click: the two dumps compared line by line, the right pane coloured, every
// line logged, and the verdict shown.
#include "Application.h"
#include "CompProgress.h"
#include "DumpFormat.h"
#include "LogStamp.h"
#include "Memo.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "hikaku.h"

#include <algorithm>
#include <cstring>

namespace {
// Cell j of a line: its three characters, or fewer (or none) past the line's end.
QStringView Cell(const QString& line, int j)
{
    return QStringView(line).mid(std::min<qsizetype>(3 * j, line.size()), 3);
}

// Whether cell j of the two lines holds the same text. Untouched dump lines are
// compared by their bytes, which gives the same answer as their texts.
struct TLinePair
{
    const std::uint8_t* LeftBytes;
    const std::uint8_t* RightBytes;
    QString LeftText;
    QString RightText;
    bool Texts = false;

    TLinePair(const TPaneStore& left, const TPaneStore& right, std::int64_t i)
        : LeftBytes(left.DumpBytes(i)), RightBytes(right.DumpBytes(i))
    {
        if (LeftBytes == nullptr || RightBytes == nullptr) {
            LeftText = left.Line(i);
            RightText = right.Line(i);
            Texts = true;
        }
    }
    bool Equal() const
    {
        return Texts ? LeftText == RightText : std::memcmp(LeftBytes, RightBytes, 16) == 0;
    }
    bool CellEqual(int j) const
    {
        return Texts ? Cell(LeftText, j) == Cell(RightText, j) : LeftBytes[j] == RightBytes[j];
    }
};

// A step between two pumps compares at most this many lines, in chunks of at most
// kChunkLines (the clock is read between chunks).
constexpr std::int64_t kStepLines = std::int64_t{1} << 20;
constexpr std::int64_t kChunkLines = std::int64_t{1} << 14;

// How many lines from i on, at most `most`, agree as untouched full dump lines on both
// sides, compared by their bytes. Only where the right pane's line i starts at its
// dump position, so that colouring them as one range colours exactly the characters
// that colouring them one by one would.
std::int64_t AgreeingRun(const TPaneStore& left, const TPaneStore& right, std::int64_t i,
                         std::int64_t most)
{
    if (most <= 0 || right.PositionOf({i, 0}) != kDumpLineStride * i) {
        return 0;
    }
    std::int64_t done = 0;
    while (done < most) {
        std::int64_t leftLines = 0;
        std::int64_t rightLines = 0;
        const std::uint8_t* l = left.DumpBytes(i + done, leftLines);
        const std::uint8_t* r = right.DumpBytes(i + done, rightLines);
        if (l == nullptr || r == nullptr) {
            break;
        }
        const std::int64_t n = std::min({leftLines, rightLines, most - done});
        if (std::memcmp(l, r, static_cast<std::size_t>(16 * n)) == 0) {
            done += n;
            continue;
        }
        std::int64_t k = 0;
        while (std::memcmp(l + 16 * k, r + 16 * k, 16) == 0) {
            ++k;
        }
        return done + k;
    }
    return done;
}
} // namespace

void TForm1::LogMake(TLogKind kind, std::int64_t line, std::int64_t count)
{
    Logmemo->Store().AppendRecords(TLogStamp::Now(), kind, line, count);
}

void TForm1::N4Click(QObject* /*sender*/)
{
    DiffIndex.Clear();
    LogMake(TLogKind::CompareStart);
    FilesMatch = true;
    const TPaneStore& left = RichEdit1->Store();
    const TPaneStore& right = RichEdit2->Store();
    TProgressBar* bar = Form3->ProgressBar1;
    bar->SetPosition(0);
    bar->SetMax(left.Count());

    // One line, compared, coloured and logged on its own: every differing line, every
    // line that is not an untouched dump line on both sides, and the left's last line.
    const auto compareLine = [&](std::int64_t i) {
        const TLinePair pair(left, right, i);
        if (!pair.Equal()) {
            LogMake(TLogKind::LineDiffer, i);
            DiffIndex.Record(i);
            FilesMatch = false;
            for (int j = 0; j < kDumpBytesPerLine; ++j) {
                RichEdit2->SetSelStart(kDumpLineStride * i + kDumpCellChars * j);
                RichEdit2->SetSelLength(kDumpCellChars);
                RichEdit2->SetSelColor(pair.CellEqual(j) ? clBlue : clRed);
            }
        } else {
            RichEdit2->SetSelStart(kDumpLineStride * i);
            RichEdit2->SetSelLength(kDumpLineChars);
            RichEdit2->SetSelColor(clBlue);
            LogMake(TLogKind::LineAgree, i);
        }
    };
    // `count` agreeing dump lines from i on: one blue range and one run of entries,
    // leaving the selection where colouring the last of them alone leaves it.
    const auto agreeingLines = [&](std::int64_t i, std::int64_t count) {
        RichEdit2->SetSelStart(kDumpLineStride * i);
        RichEdit2->SetSelLength(kDumpLineStride * (count - 1) + kDumpLineChars);
        RichEdit2->SetSelColor(clBlue);
        if (count > 1) {
            RichEdit2->SetSelStart(kDumpLineStride * (i + count - 1));
            RichEdit2->SetSelLength(kDumpLineChars);
        }
        LogMake(TLogKind::LineAgree, i, count);
    };

    bool stopped = false;
    {
        TBusyScope busy(Form3, this);
        std::int64_t i = 0;
        while (i < left.Count()) {
            Application->ProcessMessages();
            TStep step(kStepLines, kChunkLines);
            while (const std::int64_t chunk = step.Chunk()) {
                const std::int64_t last = left.Count() - 1;
                if (i > last) {
                    break;
                }
                const std::int64_t run =
                    chunk > 1 ? AgreeingRun(left, right, i, std::min(chunk, last - i)) : 0;
                if (run > 0) {
                    agreeingLines(i, run);
                    i += run;
                    step.Done(run);
                } else {
                    compareLine(i);
                    ++i;
                    step.Done(1);
                }
            }
            if (!Form3->Showing()) {
                stopped = true;
                break;
            }
            bar->SetPosition(i);
        }
    }
    if (stopped) {
        return;
    }
    // Right lines past the left's count were not visited, but the panes differ.
    if (right.Count() > left.Count()) {
        FilesMatch = false;
    }
    LogMake(TLogKind::CompareEnd);
    StatusBar1->SetPanelText(0, FilesMatch ? QStringLiteral("２つのファイルは一致しています。")
                                           : QStringLiteral("２つのファイルは不一致です。"));
}
