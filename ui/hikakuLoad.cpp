// TForm1::FileOpen: a file becomes a hexadecimal dump in one pane.
#include "Application.h"
#include "BufStream.h"
#include "DiffListForm.h"
#include "DumpLoader.h"
#include "Exception.h"
#include "FileBytes.h"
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
} // namespace

void TForm1::FileOpen(const QString& fileName, int side)
{
    TRichEdit* pane = side == 1 ? RichEdit1 : RichEdit2;
    const TRichEdit* other = side == 1 ? RichEdit2 : RichEdit1;
    // The list of differences lets go of the file before the pane does, so that the
    // file can be opened anew, shared with nobody.
    if (FDiffList != nullptr) {
        FDiffList->FilesChanged();
    }
    pane->Clear();
    DiffIndex.Clear();
    // The pane no longer shows what the last verdict was about.
    StatusBar1->SetPanelText(0, QString());
    const int panel = side == 1 ? 1 : 2;
    const auto showSize = [&](std::int64_t bytes) {
        StatusBar1->SetPanelText(panel, QStringLiteral("File%1:Size=").arg(panel) +
                                            QString::number(bytes) + QStringLiteral("Byte"));
    };

    // The other pane may show this very file, which it holds open shared with nobody:
    // then the two share it.
    const std::shared_ptr<TFileBytes>& held = other->Store().File();
    std::unique_ptr<TBufFileStream> stream;
    try {
        stream = std::make_unique<TBufFileStream>(fileName, fmOpenReadExclusive,
                                                  TDumpLoader::kBufferKB,
                                                  held ? &held->Stream() : nullptr);
    } catch (...) {
        // The pane is empty now: no size stands beside it.
        StatusBar1->SetPanelText(panel, QString());
        throw;
    }
    // A read that does not come back at once keeps the dialog working; its stop ends the
    // wait as a stop between steps would.
    stream->SetWaiting([] {
        Application->ProcessMessagesWhileWaiting();
        return Form2->Showing();
    });
    const std::int64_t size = stream->Size();
    // The bar takes the whole 64-bit size, so files of 2 GiB and more load too.
    TProgressBar* bar = Form2->ProgressBar1;
    bar->SetMax(size);
    bar->SetPosition(0);
    Form2->Label1->SetCaption(QStringLiteral("ファイルを開きます..."));

    bool ranToEnd = false;
    std::exception_ptr error;
    {
        TBusyScope busy(Form2, this);
        try {
            showSize(size);
            TDumpLoader load(std::move(stream), pane->Store());
            try {
                ranToEnd = RunInSteps(Form2, [&] {
                    TStep step(kStepLines, TDumpLoader::kBufferBytes / 16);
                    while (const std::int64_t chunk = step.Chunk()) {
                        std::int64_t lines = 0;
                        const bool ended = load.Run(chunk, lines);
                        bar->SetPosition(bar->Position() + 16 * lines);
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
            // A file copied into memory is released here; one read in place stays
            // open with its pane.
            load.Finish();
            if (ranToEnd && load.BytesRead() != size) {
                showSize(load.BytesRead()); // it shrank or grew while it was read
            }
        } catch (const EAbort&) {
            // Stopped while a read waited: the lines read so far stay, as after any stop.
        } catch (...) {
            error = std::current_exception();
        }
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
