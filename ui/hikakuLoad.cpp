// TForm1::FileOpen: a file becomes a hexadecimal dump in one pane.
#include "Application.h"
#include "BufStream.h"
#include "DiffListForm.h"
#include "DumpLoader.h"
#include "FileBytes.h"
#include "FindForm.h"
#include "Progress.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "StepRunner.h"
#include "VisibleName.h"
#include "hikaku.h"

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
// A step between two pumps reads at most 1 MiB of the file.
constexpr std::int64_t kStepLines = (std::int64_t{1} << 20) / 16;

// "File1:Size=...Byte" in the side's panel of the status bar (panel 1 or 2).
void ShowSize(TStatusBar& status, int panel, std::int64_t bytes)
{
    status.SetPanelText(panel, QStringLiteral("File%1:Size=").arg(panel) + QString::number(bytes) +
                                   QStringLiteral("Byte"));
}

// The file opened for a load. The other pane may show this very file, which it holds
// open shared with nobody: then the two share it. A read that does not come back at once
// keeps the dialog working; its stop ends the wait as a stop between steps would.
std::unique_ptr<TBufFileStream> OpenForLoad(const QString& fileName, const TRichEdit& other)
{
    const std::shared_ptr<TFileBytes>& held = other.Store().File();
    auto stream = std::make_unique<TBufFileStream>(
        fileName, fmOpenReadExclusive, TDumpLoader::kBufferKB, held ? &held->Stream() : nullptr);
    stream->SetWaiting(WaitUnder(Form2));
    return stream;
}

// The load dialog set for a file of `size` bytes; its bar.
TProgressBar& PrepareLoadDialog(std::int64_t size)
{
    // The bar takes the whole 64-bit size, so files of 2 GiB and more load too.
    TProgressBar& bar = *Form2->ProgressBar1;
    bar.SetMax(size);
    bar.SetPosition(0);
    Form2->Label1->SetCaption(QStringLiteral("ファイルを開きます..."));
    return bar;
}

// Reads the stream into the pane in steps between pumps, the bar counting the bytes,
// until the file ends (true) or the dialog's stop (false). `bytesRead` is what was read.
bool LoadInSteps(std::unique_ptr<TBufFileStream> stream, TPaneStore& pane, const TPaneStore& other,
                 TLoadComparison& compare, TProgressBar& bar, std::int64_t& bytesRead)
{
    TDumpLoader load(std::move(stream), pane, &compare, other.File());
    bool ranToEnd = false;
    try {
        ranToEnd = RunInSteps(Form2, [&] {
            TStep step(kStepLines, TDumpLoader::kBufferBytes / 16);
            while (const std::int64_t chunk = step.Chunk()) {
                std::int64_t lines = 0;
                const bool ended = load.Run(chunk, lines);
                bar.SetPosition(bar.Position() + 16 * lines);
                step.Done(lines);
                if (ended) {
                    return true;
                }
            }
            return false;
        });
    } catch (...) {
        load.Finish();
        throw;
    }
    // A file copied into memory is released here; one read in place stays open with its
    // pane.
    load.Finish();
    bytesRead = load.BytesRead();
    return ranToEnd;
}

// The load under its dialog, with the window disabled and the side's size shown: whether
// it ran to its end. A stop, even while a read waited, keeps the lines read so far; a
// failure is kept in `error`, for after the load is logged.
bool LoadUnderDialog(TForm1& form, std::unique_ptr<TBufFileStream> stream, TPaneStore& pane,
                     const TPaneStore& other, int panel, std::exception_ptr& error)
{
    const std::int64_t size = stream->Size();
    TProgressBar& bar = PrepareLoadDialog(size);
    TBusyScope busy(Form2, &form);
    try {
        ShowSize(*form.StatusBar1, panel, size);
        std::int64_t bytesRead = 0;
        const bool ranToEnd =
            LoadInSteps(std::move(stream), pane, other, form.LoadComparison, bar, bytesRead);
        if (ranToEnd && bytesRead != size) {
            ShowSize(*form.StatusBar1, panel, bytesRead); // it shrank or grew while it was read
        }
        return ranToEnd;
    } catch (...) {
        error = std::current_exception();
    }
    return false;
}
} // namespace

void TForm1::FileOpen(const QString& fileName, int side)
{
    TRichEdit* pane = side == 1 ? RichEdit1 : RichEdit2;
    const TRichEdit* other = side == 1 ? RichEdit2 : RichEdit1;
    const int panel = side == 1 ? 1 : 2;
    // The list of differences and a search let go of the file before the pane does, so
    // that the file can be opened anew, shared with nobody.
    if (FDiffList != nullptr) {
        FDiffList->FilesChanged();
    }
    if (FFind != nullptr) {
        FFind->FilesChanged();
    }
    pane->Clear();
    Comparison.Reset();
    LoadComparison.Clear();
    // The pane no longer shows what the last verdict was about.
    ClearVerdict();

    std::unique_ptr<TBufFileStream> stream;
    try {
        stream = OpenForLoad(fileName, *other);
    } catch (...) {
        // The pane is empty now: no size stands beside it.
        StatusBar1->SetPanelText(panel, QString());
        throw;
    }
    std::exception_ptr error;
    const bool ranToEnd =
        LoadUnderDialog(*this, std::move(stream), pane->Store(), other->Store(), panel, error);
    if (!ranToEnd && !error && pane->Store().Count() == 0) {
        // Stopped before its first line: no size beside the empty pane, as for a file that
        // did not open. A failed load keeps the size of the file it failed on.
        StatusBar1->SetPanelText(panel, QString());
    }
    WatchFile(side);
    LogMake(QStringLiteral("ファイルを") + VisibleName(fileName) +
            QStringLiteral("に設定しました。"));
    if (error) {
        std::rethrow_exception(error);
    }

    if (ranToEnd && RichEdit1->Store().Count() > 0 && RichEdit2->Store().Count() > 0) {
        N4Click(this);
    }
}
