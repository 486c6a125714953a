// TForm1::FileOpen: a file becomes a hexadecimal dump in one pane.
#include "Application.h"
#include "BufStream.h"
#include "Progress.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "hikaku.h"

#include <memory>

void TForm1::FileOpen(const QString& fileName, int side)
{
    TRichEdit* pane = side == 1 ? RichEdit1 : RichEdit2;
    pane->Clear();
    DiffIndex.Clear();

    auto stream = std::make_unique<TBufFileStream>(fileName, fmOpenReadExclusive, 16);
    const std::int64_t size = stream->Size();
    // The bar takes the whole 64-bit size, so files of 2 GiB and more load too.
    Form2->ProgressBar1->SetMax(size);
    Form2->ProgressBar1->SetPosition(0);
    Form2->Label1->SetCaption(QStringLiteral("ファイルを開きます..."));
    Form2->Show();
    SetEnabled(false);
    const int panel = side == 1 ? 1 : 2;
    StatusBar1->SetPanelText(panel, QStringLiteral("File%1:Size=").arg(panel) +
                                        QString::number(size) + QStringLiteral("Byte"));

    // Runs on every way out of the loop: normal end, stop, error.
    const auto cleanup = [&] {
        stream.reset();
        Form2->Close();
        SetEnabled(true);
        LogMake(QStringLiteral("ファイルを") + fileName + QStringLiteral("に設定しました。"));
    };

    bool ranToEnd = false;
    try {
        TPaneStore& store = pane->Store();
        TProgressBar* bar = Form2->ProgressBar1;
        std::uint8_t buffer[16];
        for (;;) {
            Application->ProcessMessages();
            const std::int32_t n = stream->Read(buffer, 16);
            store.AddDump(buffer, n);
            bar->SetPosition(bar->Position() + 16);
            if (!Form2->Showing()) {
                break;
            }
            // 15, not 16: after a read of 15 bytes one more read appends the empty line
            // that ends such a dump.
            if (n < 15) {
                ranToEnd = true;
                break;
            }
        }
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();

    if (ranToEnd && RichEdit1->Store().Count() > 0 && RichEdit2->Store().Count() > 0) {
        N4Click(this);
    }
}
