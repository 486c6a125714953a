// TForm1::N4Click: the two dumps compared line by line, the right pane coloured, every
// line logged, and the verdict shown.
#include "Application.h"
#include "CompProgress.h"
#include "DumpComparer.h"
#include "DumpFormat.h"
#include "FileBytes.h"
#include "LogStamp.h"
#include "Memo.h"
#include "MemoryBudget.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "StepRunner.h"
#include "VisibleName.h"
#include "hikaku.h"

#include <QStringList>
#include <algorithm>
#include <functional>

namespace {
// A step between two pumps compares at most this many lines, in chunks of at most
// kChunkLines (the clock is read between chunks).
constexpr std::int64_t kStepLines = std::int64_t{1} << 20;
constexpr std::int64_t kChunkLines = std::int64_t{1} << 14;

// The comparison dialog set for `lines` lines; its bar.
TProgressBar& PrepareCompareDialog(std::int64_t lines)
{
    TProgressBar& bar = *Form3->ProgressBar1;
    bar.SetPosition(0);
    bar.SetMax(lines);
    return bar;
}

// One step of the comparison, until the time slice or kStepLines is used up.
void CompareStep(TDumpComparer& compare)
{
    TStep step(kStepLines, kChunkLines);
    while (const std::int64_t chunk = step.Chunk()) {
        // A differing line is compared alone: the chunk's lines are run to their count
        // before the clock is read again, not one line a reading.
        std::int64_t done = 0;
        while (done < chunk && !compare.Done()) {
            done += compare.Run(chunk - done);
        }
        if (done == 0) {
            break;
        }
        step.Done(done);
    }
}

// What the comparison keeps grows with the differences (log runs, colour runs, the
// index): charged to the memory budget as it grows, so that a pair that differs
// everywhere ends with the out-of-memory message rather than the system's kill.
class TGrowthCharge
{
public:
    // What is held is counted anew after this many lines: counting walks the colour runs,
    // and a differing line adds a few bytes at most.
    static constexpr std::int64_t kLinesBetween = std::int64_t{1} << 16;

    explicit TGrowthCharge(std::function<std::int64_t()> held)
        : FHeld(std::move(held)), FBefore(FHeld()), FCharged(FBefore)
    {}
    // Charges what has grown since it last counted, once `lines` have been compared since
    // then or at the end; std::bad_alloc when it does not fit.
    void Charge(std::int64_t lines, bool end)
    {
        if (!end && lines - FCountedAt < kLinesBetween) {
            return;
        }
        FCountedAt = lines;
        if (const std::int64_t now = FHeld(); now > FCharged) {
            // A comparison leaves above the reserve as much as it has grown (up to a
            // margin), so that a smaller one after it still finds that room.
            CheckMemoryBudget(now - FCharged, std::min(now - FBefore, TMemoryBudget::kAfterwards));
            FCharged = now;
        }
    }

private:
    std::function<std::int64_t()> FHeld;
    std::int64_t FBefore;
    std::int64_t FCharged;
    std::int64_t FCountedAt = 0;
};

// While the comparison compares, a read of a pane's file waits for its bytes however long
// it takes, with the dialog working and its stop heard: a block read late is no difference.
// Only the comparison's own reads wait so: the paints that run between its steps, and
// during such a wait, read as they always do, within a bound.
class TPatientReads
{
public:
    TPatientReads(const TRichEdit& left, const TRichEdit& right)
        : FFiles{left.Store().File(), right.Store().File()}
    {
        for (const std::shared_ptr<TFileBytes>& file : FFiles) {
            if (file) {
                file->SetWaiting(WaitUnder(Form3));
            }
        }
    }
    ~TPatientReads()
    {
        for (const std::shared_ptr<TFileBytes>& file : FFiles) {
            if (file) {
                file->SetWaiting(nullptr);
            }
        }
    }
    TPatientReads(const TPatientReads&) = delete;
    TPatientReads& operator=(const TPatientReads&) = delete;

private:
    std::shared_ptr<TFileBytes> FFiles[2];
};

// The log's word for lines whose bytes a side's file could not give as loaded.
QString UnreadableEntry(const TRichEdit& left, const TRichEdit& right, std::int64_t line,
                        std::int64_t count, int sides)
{
    QStringList names;
    for (const TRichEdit* pane : {&left, &right}) {
        const int bit = pane == &left ? 1 : 2;
        if ((sides & bit) != 0 && pane->Store().File()) {
            names << VisibleName(pane->Store().File()->FileName());
        }
    }
    return QStringLiteral("ファイル") + names.join(QStringLiteral("、")) +
           QStringLiteral("を読み込んだとおりに読めません。 アドレス(hex)") +
           AddressText(kDumpBytesPerLine * line) + QStringLiteral("-") +
           AddressText(kDumpBytesPerLine * (line + count));
}

// The selection ends where colouring the last line compared left it, on every way out.
struct TSelectionAtEnd
{
    TRichEdit* Pane;
    const TDumpComparer& Compare;
    ~TSelectionAtEnd()
    {
        if (Compare.SelLength() > 0 || Compare.Position() > 0) {
            Pane->SetSelStart(Compare.SelStart());
            Pane->SetSelLength(Compare.SelLength());
        }
    }
};
// What a load found of the two files holds only while both are as loaded: a file written
// since, or one whose file system cannot say so now, is read again, block by block, and
// checked against its sums. Whether both are known to be as loaded.
bool SureAsLoaded(const TRichEdit& left, const TRichEdit& right)
{
    bool sure = true;
    for (const TRichEdit* pane : {&left, &right}) {
        if (const std::shared_ptr<TFileBytes>& file = pane->Store().File()) {
            bool unsure = false;
            file->Recheck(&unsure);
            sure = sure && !unsure;
        }
    }
    return sure;
}
} // namespace

void TForm1::LogMake(TLogKind kind, std::int64_t line, std::int64_t count)
{
    Logmemo->Store().AppendRecords(TLogStamp::Now(), kind, line, count);
}

void TForm1::N4Click(QObject* /*sender*/)
{
    // The right pane is coloured afresh: an undo must not bring back the old colours.
    RichEdit2->ClearHistory();
    // No verdict stands until this comparison ends: a stopped one must not leave the last
    // one's word beside its own colours.
    ClearVerdict();
    LogMake(TLogKind::CompareStart);
    FilesMatch = true;
    TDumpComparer compare(RichEdit1->Store(), RichEdit2->Store(), Comparison);
    if (SureAsLoaded(*RichEdit1, *RichEdit2)) {
        compare.SetKnown(&LoadComparison);
    }
    compare.Log = [this](TLogKind kind, std::int64_t line, std::int64_t count) {
        LogMake(kind, line, count);
    };
    compare.Unreadable = [this](std::int64_t line, std::int64_t count, int sides) {
        LogMake(UnreadableEntry(*RichEdit1, *RichEdit2, line, count, sides));
    };
    TProgressBar& bar = PrepareCompareDialog(RichEdit1->Store().Count());
    TGrowthCharge growth([this] {
        return Logmemo->Store().MemoryUsage() + RichEdit2->Store().MemoryUsage() +
               Comparison.MemoryUsage();
    });
    bool finished = false;
    {
        TBusyScope busy(Form3, this);
        const TSelectionAtEnd selection{RichEdit2, compare};
        finished = RunInSteps(Form3, [&] {
            {
                const TPatientReads patient(*RichEdit1, *RichEdit2);
                CompareStep(compare);
            }
            FilesMatch = compare.Match(); // the unit's flag, as the comparison goes
            growth.Charge(compare.Position(), compare.Done());
            if (Form3->Showing()) {
                bar.SetPosition(compare.Position()); // a stopped step is not counted
            }
            return compare.Done();
        });
    }
    if (!finished) {
        return; // a stopped comparison ends without an entry or a verdict
    }
    LogMake(TLogKind::CompareEnd);
    StatusBar1->SetPanelText(0, Comparison.Match() ? kVerdictMatch : kVerdictDiffer);
}
