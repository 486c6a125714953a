// TForm1::N4Click: the two dumps compared line by line, the right pane coloured, every
// line logged, and the verdict shown.
#include "Application.h"
#include "CompProgress.h"
#include "DumpFormat.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "hikaku.h"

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
} // namespace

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
    Form3->Show();
    SetEnabled(false);

    bool stopped = false;
    try {
        for (std::int64_t i = 0; i < left.Count(); ++i) {
            Application->ProcessMessages();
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
            if (!Form3->Showing()) {
                stopped = true;
                break;
            }
            bar->SetPosition(i + 1);
        }
    } catch (...) {
        Form3->Close();
        SetEnabled(true);
        throw;
    }
    Form3->Close();
    SetEnabled(true);
    if (stopped) {
        return;
    }
    LogMake(TLogKind::CompareEnd);
    StatusBar1->SetPanelText(0, FilesMatch ? QStringLiteral("２つのファイルは一致しています。")
                                           : QStringLiteral("２つのファイルは不一致です。"));
}
