// TForm1::FileOpen: a file becomes a hexadecimal dump in one pane.
#include "Application.h"
#include "BufStream.h"
#include "Progress.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "VisibleName.h"
#include "hikaku.h"

#include <cstring>
#include <exception>
#include <memory>

TBusyScope::TBusyScope(TForm* dialog, TForm* window) : FDialog(dialog), FWindow(window)
{
    FDialog->Show();
    FWindow->SetEnabled(false);
}

TBusyScope::~TBusyScope()
{
    FDialog->Close();
    FWindow->SetEnabled(true);
}

namespace {
// The stream's buffer: every read from the file is this large.
constexpr std::int32_t kBufferBytes = 16 * 1024;
// A step between two pumps reads at most 1 MiB of the file.
constexpr std::int64_t kStepLines = (std::int64_t{1} << 20) / 16;

// A load in steps. Full lines are read straight into the pane's byte store, many at
// a time; the dump's last line, and every line when the steps are one line long,
// go through AddDump as single reads of 16 bytes. Both give the same lines, the same
// reads of the file (so a read error keeps the same lines) and the same bar.
class TDumpLoad
{
public:
    TDumpLoad(TBufFileStream& stream, TPaneStore& store, TProgressBar* bar)
        : FStream(stream), FStore(store), FBar(bar)
    {}

    // One step; true when the file has ended (its last line is appended).
    bool Step()
    {
        TStep step(kStepLines, kBufferBytes / 16);
        while (const std::int64_t chunk = step.Chunk()) {
            std::int64_t lines = 0;
            const bool ended = chunk == 1 ? OneLine(lines) : Lines(chunk, lines);
            step.Done(lines);
            if (ended) {
                return true;
            }
        }
        return false;
    }

private:
    // One read of up to 16 bytes, one line; true at the end of the dump. 15, not 16:
    // after a read of 15 bytes one more read appends the empty line that ends such a
    // dump.
    bool OneLine(std::int64_t& lines)
    {
        std::uint8_t buffer[16];
        const std::int32_t n = FStream.Read(buffer, 16);
        FRead += n;
        FStore.AddDump(buffer, n);
        FBar->SetPosition(FBar->Position() + 16);
        lines = 1;
        return n < 15;
    }

    // Up to `most` lines read at once into the byte store.
    bool Lines(std::int64_t most, std::int64_t& lines)
    {
        // Never past what the stream's buffer holds: the stream then reads the file
        // exactly where and when reads of 16 bytes would, so that an error part-way
        // keeps the same lines.
        const std::int64_t inBuffer = kBufferBytes - FRead % kBufferBytes;
        std::int64_t room = std::min(most, inBuffer / 16);
        std::uint8_t* at = room > 0 ? FStore.DumpRoom(room) : nullptr;
        if (at == nullptr) {
            return OneLine(lines);
        }
        const std::int32_t n = FStream.Read(at, static_cast<std::int32_t>(room * 16));
        FRead += n;
        const std::int64_t whole = n / 16;
        const int rest = n % 16;
        FStore.AddDumps(whole);
        FBar->SetPosition(FBar->Position() + 16 * whole);
        lines = whole;
        if (n == 0) {
            // The end of a file whose size is a multiple of 16: its empty line.
            std::int64_t one = 0;
            const bool ended = OneLine(one);
            lines += one;
            return ended;
        }
        if (rest == 0) {
            return false;
        }
        // A read of 16 at this place would have taken these bytes and what the file
        // gives after them.
        std::uint8_t line[16];
        std::memcpy(line, at + 16 * whole, static_cast<std::size_t>(rest));
        const std::int32_t more = FStream.Read(line + rest, 16 - rest);
        FRead += more;
        const std::int32_t got = rest + more;
        FStore.AddDump(line, got);
        FBar->SetPosition(FBar->Position() + 16);
        ++lines;
        return got < 15;
    }

    TBufFileStream& FStream;
    TPaneStore& FStore;
    TProgressBar* FBar;
    std::int64_t FRead = 0; // bytes taken from the stream
};
} // namespace

void TForm1::FileOpen(const QString& fileName, int side)
{
    TRichEdit* pane = side == 1 ? RichEdit1 : RichEdit2;
    pane->Clear();
    DiffIndex.Clear();

    auto stream =
        std::make_unique<TBufFileStream>(fileName, fmOpenReadExclusive, kBufferBytes / 1024);
    const std::int64_t size = stream->Size();
    // The bar takes the whole 64-bit size, so files of 2 GiB and more load too.
    Form2->ProgressBar1->SetMax(size);
    Form2->ProgressBar1->SetPosition(0);
    Form2->Label1->SetCaption(QStringLiteral("ファイルを開きます..."));

    bool ranToEnd = false;
    std::exception_ptr error;
    {
        TBusyScope busy(Form2, this);
        try {
            const int panel = side == 1 ? 1 : 2;
            StatusBar1->SetPanelText(panel, QStringLiteral("File%1:Size=").arg(panel) +
                                                QString::number(size) + QStringLiteral("Byte"));
            TDumpLoad load(*stream, pane->Store(), Form2->ProgressBar1);
            for (;;) {
                Application->ProcessMessages();
                const bool ended = load.Step();
                if (!Form2->Showing()) {
                    break;
                }
                if (ended) {
                    ranToEnd = true;
                    break;
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        // On every way out: the file is released, then the dialog closed and the
        // window enabled, then the file logged.
        stream.reset();
    }
    LogMake(QStringLiteral("ファイルを") + VisibleName(fileName) +
            QStringLiteral("に設定しました。"));
    if (error) {
        std::rethrow_exception(error);
    }

    if (ranToEnd && RichEdit1->Store().Count() > 0 && RichEdit2->Store().Count() > 0) {
        N4Click(this);
    }
}
