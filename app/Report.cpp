#include "Report.h"

#include "BufStream.h"
#include "ConsoleOutput.h"
#include "DiffIndex.h"
#include "DiffRuns.h"
#include "DumpComparer.h"
#include "DumpFormat.h"
#include "DumpLoader.h"
#include "Exception.h"
#include "FileBytes.h"
#include "PaneStore.h"
#include "VisibleName.h"

#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

namespace {

// Big steps: there is no event loop to keep alive.
constexpr std::int64_t kLoadLines = std::int64_t{1} << 20;
constexpr std::int64_t kCompareLines = std::int64_t{1} << 20;

// An interruption ends the run at once, wherever it is: in a step, or in a write that
// waits for a reader that does not read. Nothing is left to clean up: the program
// writes nothing but its output.
extern "C" void OnInterrupt(int)
{
    std::_Exit(kReportInterrupted);
}

// One side: its pane and, while the file is being read, its load.
struct TSide
{
    TPaneStore Pane;
    std::unique_ptr<TDumpLoader> Load;
    const TFileStream* Stream = nullptr; // while it loads
    TFileState State;
    bool Known = false;

    void Open(const QString& name, const TFileStream* heldBy)
    {
        auto stream = std::make_unique<TBufFileStream>(name, fmOpenReadExclusive,
                                                       TDumpLoader::kBufferKB, heldBy);
        Stream = stream.get();
        Known = stream->State(State);
        Load = std::make_unique<TDumpLoader>(std::move(stream), Pane);
        // Nothing waits on a report but its reader, who may interrupt it: a read of the
        // file waits as long as the system does, as a slow block is no difference.
        if (Pane.File()) {
            Pane.File()->SetWaiting([] { return true; });
        }
    }
    // The open file that the other side may share: the one loading, or the one the pane
    // reads from.
    const TFileStream* Held() const
    {
        return Load ? Stream : Pane.File() ? &Pane.File()->Stream() : nullptr;
    }
    bool SameFile(const TSide& other) const
    {
        return Known && other.Known && State.Device == other.State.Device &&
               State.File == other.State.File;
    }
    void Close()
    {
        Load.reset();
        Stream = nullptr;
        Pane.Clear();
    }
    bool Ended() const { return Load == nullptr; }
    // Reads on until the pane holds `bytes`, or to the file's end.
    void LoadTo(std::int64_t bytes)
    {
        std::int64_t lines = 0;
        while (Load && kDumpBytesPerLine * Pane.Count() < bytes) {
            if (Load->Run(kLoadLines, lines)) {
                End();
            }
        }
    }
    void End()
    {
        if (Load) {
            Load->Finish();
            Load.reset();
            Stream = nullptr;
        }
    }
    ~TSide() { End(); }
};

// The bytes a loaded pane holds: every line is 16 bytes but the last two (a line of 15
// is followed by an empty one), whose cells say theirs.
std::int64_t LoadedBytes(const TPaneStore& pane)
{
    const std::int64_t count = pane.Count();
    std::int64_t bytes = kDumpBytesPerLine * std::max<std::int64_t>(count - 2, 0);
    for (std::int64_t i = std::max<std::int64_t>(count - 2, 0); i < count; ++i) {
        bytes += pane.RowLength(i) / kDumpCellChars;
    }
    return bytes;
}

QString Row(const TDiffRun& run)
{
    return QStringLiteral("置換\t%1\t%2\t%3\t%4\n")
        .arg(AddressText(run.LeftStart))
        .arg(run.LeftLength)
        .arg(AddressText(run.RightStart))
        .arg(run.RightLength);
}

QString Total(const TDiffRuns& runs, bool same)
{
    return QStringLiteral("合計\t%1 箇所\t左 %2 バイト\t右 %3 バイト\t%4\n")
        .arg(runs.Count())
        .arg(runs.LeftBytes())
        .arg(runs.RightBytes())
        .arg(same ? QStringLiteral("２つのファイルは一致しています。")
                  : QStringLiteral("２つのファイルは不一致です。"));
}

// Writes what is buffered; false when the output cannot be written any more.
bool Deliver(TConsoleOutput& out)
{
    return (out.Pending() == 0 || out.Flush()) && !out.Failed();
}

// The message, with the name in it (the longest of `names` that it holds) shown as a name
// is: decoded where its bytes are not UTF-8, and never as control characters that a
// terminal would act on. Only the name is decoded: the program's words around it are
// UTF-8 already.
int Trouble(TConsoleOutput& err, const QString& message, const QStringList& names = {})
{
    QString name;
    for (const QString& n : names) {
        if (n.size() > name.size() && message.contains(n)) {
            name = n;
        }
    }
    const qsizetype at = name.isEmpty() ? -1 : message.indexOf(name);
    const QString shown = at < 0 ? VisibleText(message)
                                 : VisibleText(message.left(at)) + VisibleName(name) +
                                       VisibleText(message.mid(at + name.size()));
    err.Write(QStringLiteral("Quorvel: ") + shown + u'\n');
    err.Flush();
    return kReportTrouble;
}

// Opens both sides. The same file on both sides is shared with the left, as in the
// window, and has one read position: then, as in the window, the left is read whole
// before the right is opened.
void OpenSides(TSide& left, TSide& right, const QString& leftName, const QString& rightName)
{
    left.Open(leftName, nullptr);
    right.Open(rightName, left.Held());
    if (right.SameFile(left)) {
        right.Close();
        left.LoadTo(std::numeric_limits<std::int64_t>::max());
        right.Open(rightName, left.Held());
    }
}

// The comparer's entries as runs of differing lines, each run's row written as it ends.
void CollectRuns(TDumpComparer& compare, TDiffRuns& runs, const TSide& left, const TSide& right,
                 TConsoleOutput& out)
{
    runs.OnRun = [&out](const TDiffRun& run) { out.Write(Row(run)); };
    compare.Log = [&](TLogKind kind, std::int64_t line, std::int64_t count) {
        if (kind == TLogKind::LineDiffer) {
            runs.Differ(line, count, LoadedBytes(left.Pane), LoadedBytes(right.Pane));
        } else if (kind == TLogKind::LineAgree) {
            runs.Agree(line, LoadedBytes(left.Pane), LoadedBytes(right.Pane));
        }
    };
}

// Two files are read side by side, a block of each at a time, and compared as far as both
// have been read, while their bytes are still in the processor's caches; the rows found
// go out after each block. Ends when both are read and compared, or when the output can
// no longer be written.
void ReadAndCompare(TSide& left, TSide& right, TDumpComparer& compare, TConsoleOutput& out)
{
    const auto lines = [](const TSide& side) {
        return side.Ended() ? std::numeric_limits<std::int64_t>::max() : side.Pane.Count();
    };
    std::int64_t target = 0;
    while (!(left.Ended() && right.Ended() && compare.Done())) {
        target += TFileBytes::kBlockBytes;
        left.LoadTo(target);
        right.LoadTo(target);
        // Lines that both sides hold, or that one holds and the other never will.
        const std::int64_t ready = std::min({lines(left), lines(right), left.Pane.Count()});
        while (compare.Position() < ready) {
            compare.Run(std::min(ready - compare.Position(), kCompareLines));
        }
        if (!Deliver(out)) {
            break;
        }
    }
}

// The report of two opened sides: the rows, the total and the exit status.
int Report(TSide& left, TSide& right, TConsoleOutput& out, TConsoleOutput& err)
{
    TDiffIndex index;
    TDiffRuns runs;
    TDumpComparer compare(left.Pane, right.Pane, index);
    CollectRuns(compare, runs, left, right, out);
    ReadAndCompare(left, right, compare, out);
    const std::int64_t leftSize = LoadedBytes(left.Pane);
    const std::int64_t rightSize = LoadedBytes(right.Pane);
    const bool same = compare.Match();
    runs.Finish(leftSize, rightSize);
    out.Write(Total(runs, same));
    if (!Deliver(out)) {
        return out.Closed() ? kReportTrouble
                            : Trouble(err, QStringLiteral("標準出力に書き込めません"));
    }
    return same ? kReportSame : kReportDifferent;
}

} // namespace

int RunReport(const QString& leftName, const QString& rightName, TConsoleOutput& out,
              TConsoleOutput& err)
{
    std::signal(SIGINT, OnInterrupt);
    TConsoleOutput::IgnoreBrokenPipe();
    TSide left;
    TSide right;
    try {
        OpenSides(left, right, leftName, rightName);
        return Report(left, right, out, err);
    } catch (const Exception& e) {
        Deliver(out);
        return Trouble(err, e.Message(), {leftName, rightName});
    } catch (const std::bad_alloc&) {
        return Trouble(err, QStringLiteral("メモリが不足しています"));
    } catch (const std::exception& e) {
        return Trouble(err, QString::fromUtf8(e.what()));
    }
}
