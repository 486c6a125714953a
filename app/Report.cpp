#include "Report.h"

#include "Aligner.h"
#include "ConsoleOutput.h"
#include "DiffListText.h"
#include "DiffRuns.h"
#include "DumpFormat.h"
#include "Exception.h"
#include "FileByteSource.h"
#include "NativeName.h"
#include "OffsetListing.h"
#include "ReportInput.h"
#include "SequentialFile.h"
#include "VisibleName.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

// Each side is read a block at a time: whole lines, and large enough that the system's
// reads, not the comparison's calls, set the pace.
constexpr std::int32_t kBlockBytes = std::int32_t{1} << 20;
static_assert(kBlockBytes % kDumpBytesPerLine == 0);

// An interruption ends the run at once, wherever it is: in a read, or in a write that
// waits for a reader that does not read. Nothing is left to clean up: the program
// writes nothing but its output.
extern "C" void OnInterrupt(int)
{
    std::_Exit(kReportInterrupted);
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

// The comparison of the two sides' next blocks, `n` bytes at most, from line `line` on:
// line by line, each 16 bytes, a line differing where its bytes or its length do.
class TBlockCompare
{
public:
    explicit TBlockCompare(TDiffRuns& runs) : FRuns(runs) {}

    void Compare(const std::uint8_t* l, std::int64_t nl, const std::uint8_t* r, std::int64_t nr,
                 std::int64_t leftSize, std::int64_t rightSize)
    {
        const std::int64_t n = std::max(nl, nr);
        if (nl == nr && std::memcmp(l, r, static_cast<std::size_t>(n)) == 0) {
            Line(false, leftSize, rightSize);
            FLine += (n + kDumpBytesPerLine - 1) / kDumpBytesPerLine;
            return;
        }
        for (std::int64_t at = 0; at < n; at += kDumpBytesPerLine, ++FLine) {
            const auto length = [at](std::int64_t size) {
                return std::clamp<std::int64_t>(size - at, 0, kDumpBytesPerLine);
            };
            const std::int64_t ln = length(nl);
            Line(ln != length(nr) || std::memcmp(l + at, r + at, static_cast<std::size_t>(ln)) != 0,
                 leftSize, rightSize);
        }
    }

private:
    // Line FLine differs or agrees; an agreeing line after differing ones ends their run.
    void Line(bool differs, std::int64_t leftSize, std::int64_t rightSize)
    {
        if (differs) {
            FRuns.Differ(FLine, 1, leftSize, rightSize);
        } else if (FDiffering) {
            FRuns.Agree(FLine, leftSize, rightSize);
        }
        FDiffering = differs;
    }

    TDiffRuns& FRuns;
    std::int64_t FLine = 0;
    bool FDiffering = false;
};

// Both files read side by side, a block of each at a time, and compared line by line;
// the rows found go out after each block. Nothing is kept of a line once it is compared,
// so that the memory used is the same whatever the files and their differences. Ends
// when both files have ended, or when the output can no longer be written.
void ReadAndCompare(TReportInput& left, TReportInput& right, TDiffRuns& runs, TConsoleOutput& out)
{
    std::vector<std::uint8_t> l(kBlockBytes);
    std::vector<std::uint8_t> r(kBlockBytes);
    TBlockCompare compare(runs);
    for (;;) {
        const std::int64_t nl = left.Read(l.data(), kBlockBytes);
        const std::int64_t nr = right.Read(r.data(), kBlockBytes);
        if (nl == 0 && nr == 0) {
            return;
        }
        compare.Compare(l.data(), nl, r.data(), nr, left.Position(), right.Position());
        if (!Deliver(out)) {
            return;
        }
    }
}

// The report of two opened sides: the rows, the total and the exit status.
int Report(TReportInput& left, TReportInput& right, TConsoleOutput& out, TConsoleOutput& err)
{
    TDiffRuns runs;
    runs.OnRun = [&out](const TDiffRun& run) { out.Write(Row(run)); };
    ReadAndCompare(left, right, runs, out);
    runs.Finish(left.Position(), right.Position());
    const bool same = runs.Count() == 0;
    out.Write(Total(runs, same));
    if (!Deliver(out)) {
        return out.Closed() ? kReportTrouble
                            : Trouble(err, QStringLiteral("標準出力に書き込めません"));
    }
    return same ? kReportSame : kReportDifferent;
}

// The standard output as a device, for the list's writers: what they write goes out
// through the console output as it comes, and a write that fails fails theirs.
class TConsoleDevice final : public QIODevice
{
public:
    explicit TConsoleDevice(TConsoleOutput& out) : FOut(out)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    std::int64_t Written() const noexcept { return FWritten; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        // The writers hand over whole lines, so no character is cut in two. A byte-order
        // mark at the start is kept: the decoder would drop it.
        const QByteArrayView bytes(data, n);
        const QByteArrayView mark("\xEF\xBB\xBF");
        FOut.Write(bytes.startsWith(mark)
                       ? QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(mark.size()))
                       : QString::fromUtf8(bytes));
        if (!Deliver(FOut)) {
            setErrorString(QStringLiteral("標準出力に書き込めません"));
            return -1;
        }
        FWritten += n;
        return n;
    }

private:
    TConsoleOutput& FOut;
    std::int64_t FWritten = 0;
};

// One side of the list: a file read by position, or what a pipe or device gives, read
// whole.
struct TAlignSide
{
    std::unique_ptr<TFileByteSource> File;
    std::vector<std::uint8_t> Bytes;
    std::unique_ptr<TMemoryByteSource> Memory;

    const TByteSource& Input() const
    {
        return File ? static_cast<const TByteSource&>(*File) : *Memory;
    }
};

std::filesystem::path PathOf(const QString& name)
{
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    const std::optional<QByteArray> bytes = NativeName(name);
    return bytes ? std::filesystem::path(bytes->constData()) : std::filesystem::path();
#endif
}

// Whether two names mean one file, through links, hard links included.
bool SameFile(const QString& a, const QString& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(PathOf(a), PathOf(b), error);
    return same && !error;
}

// The bytes of a file that can only be read in order, read whole; false when the name
// is no such file.
bool ReadWhole(const QString& name, std::vector<std::uint8_t>& bytes)
{
    const std::unique_ptr<TSequentialFile> in = TSequentialFile::Open(name);
    if (!in) {
        return false;
    }
    std::uint8_t block[1 << 16];
    for (;;) {
        const std::int64_t n = in->Read(block, sizeof block);
        if (n < 0) {
            throw EReadError(FormatText(QStringLiteral("ファイル %s は読み込めません"), name));
        }
        if (n == 0) {
            return true;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
}

void OpenSide(TAlignSide& side, const QString& name, const TAlignSide* other,
              const QString& otherName)
{
    try {
        // The same file on both sides is shared with the left, as in the window.
        const TFileStream* heldBy = other != nullptr && other->File && SameFile(name, otherName)
                                        ? &other->File->Stream()
                                        : nullptr;
        side.File = std::make_unique<TFileByteSource>(name, heldBy);
        side.File->Share(); // as the report's own input is (ReportInput.cpp)
        return;
    } catch (const EFOpenError&) {
        if (!ReadWhole(name, side.Bytes)) {
            throw;
        }
    }
    side.Memory = std::make_unique<TMemoryByteSource>(side.Bytes);
}

QString HunkRow(const THunk& h)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
        .arg(HunkKindText(h.Kind), AddressText(h.LeftPos))
        .arg(h.LeftLen)
        .arg(AddressText(h.RightPos))
        .arg(h.RightLen);
}

// The hunks the list report holds while it finds whether the list is the aligner's own
// (40 bytes each); a longer list is found again and written as it comes (AlignInto).
constexpr std::int64_t kHeldHunks = std::int64_t{1} << 18;

// The list of the two opened sides in the form asked for, and the exit status.
int AlignReport(const TByteSource& left, const TByteSource& right, TReportForm form,
                TConsoleOutput& out, TConsoleOutput& err)
{
    const TStop never;
    TConsoleDevice device(out);
    bool same = false;
    if (form == TReportForm::Cmp) {
        WriteOffsetDifferences(device, left, right, nullptr, never);
        same = device.Written() == 0 && left.Size() == right.Size();
    } else if (form == TReportForm::Csv) {
        TDiffListWriter writer(device, TDiffListFormat::Csv, left, right);
        const TAlignTotals totals =
            AlignInto(
                left, right, [&](const THunk& h) { writer.Row(h); }, nullptr, never, kHeldHunks)
                .value();
        writer.End(totals);
        same = totals.Hunks == 0;
    } else {
        const TAlignTotals totals = AlignInto(
                                        left, right,
                                        [&](const THunk& h) {
                                            out.Write(HunkRow(h));
                                            // A reader that has gone ends the run.
                                            if (out.Failed()) {
                                                throw EWriteError(QString());
                                            }
                                        },
                                        nullptr, never, kHeldHunks)
                                        .value();
        out.Write(QStringLiteral("合計\t") + DiffListTotalsText(totals) + u'\n');
        same = totals.Hunks == 0;
    }
    if (!Deliver(out)) {
        return out.Closed() ? kReportTrouble
                            : Trouble(err, QStringLiteral("標準出力に書き込めません"));
    }
    return same ? kReportSame : kReportDifferent;
}

} // namespace

namespace {

// Runs a report with interruptions and a closed reader taken care of, and turns what it
// raises into its message on standard error and the exit status of trouble.
template <class TRunIt>
int Reported(const QString& leftName, const QString& rightName, TConsoleOutput& out,
             TConsoleOutput& err, const TRunIt& run)
{
    std::signal(SIGINT, OnInterrupt);
    TConsoleOutput::IgnoreBrokenPipe();
    try {
        return run();
    } catch (const EWriteError&) {
        return out.Closed() ? kReportTrouble
                            : Trouble(err, QStringLiteral("標準出力に書き込めません"));
    } catch (const Exception& e) {
        Deliver(out);
        return Trouble(err, e.Message(), {leftName, rightName});
    } catch (const std::bad_alloc&) {
        return Trouble(err, QStringLiteral("メモリが不足しています"));
    } catch (const std::exception& e) {
        return Trouble(err, QString::fromUtf8(e.what()));
    }
}

} // namespace

int RunAlignReport(const QString& leftName, const QString& rightName, TReportForm form,
                   TConsoleOutput& out, TConsoleOutput& err)
{
    return Reported(leftName, rightName, out, err, [&] {
        TAlignSide left;
        OpenSide(left, leftName, nullptr, QString());
        TAlignSide right;
        OpenSide(right, rightName, &left, leftName);
        return AlignReport(left.Input(), right.Input(), form, out, err);
    });
}

int RunReport(const QString& leftName, const QString& rightName, TConsoleOutput& out,
              TConsoleOutput& err)
{
    return Reported(leftName, rightName, out, err, [&] {
        // The same file on both sides is shared with the left, as in the window.
        TReportInput left(leftName, nullptr);
        TReportInput right(rightName, &left);
        return Report(left, right, out, err);
    });
}
