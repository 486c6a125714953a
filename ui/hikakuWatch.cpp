// TForm1's watch over the files that the panes read where they lie: a file written,
// truncated or grown after its load is said in the log and in a box that offers to
// load it again, and until then its pane shows "??" where its bytes are not those loaded.
#include "FileBytes.h"
#include "QuestionBox.h"
#include "RichEdit.h"
#include "VisibleName.h"
#include "hikaku.h"

#include "Application.h"

#include <QFileSystemWatcher>
#include <QTimer>

namespace {
// How often a report waits for a running load or comparison to end.
constexpr int kRetryMs = 200;
} // namespace

void TForm1::WatchFile(int side)
{
    TRichEdit* pane = side == 1 ? RichEdit1 : RichEdit2;
    const std::shared_ptr<TFileBytes>& file = pane->Store().File();
    if (!file) {
        return;
    }
    if (FWatcher == nullptr) {
        FWatcher = new QFileSystemWatcher(this);
        connect(FWatcher, &QFileSystemWatcher::fileChanged, this,
                [this](const QString& path) { FileMayHaveChanged(path); });
    }
    // The change may be seen in a paint or in the middle of a comparison: report it from
    // the event loop.
    std::weak_ptr<TFileBytes> weak = file;
    file->OnChanged = [this, side, weak] {
        QTimer::singleShot(0, this, [this, side, weak] { ReportChange(side, weak); });
    };
    if (!FWatcher->files().contains(file->FileName())) {
        FWatcher->addPath(file->FileName());
    }
    // A paint during the load may have seen a change before there was anyone to tell.
    if (file->Changed()) {
        file->OnChanged();
    }
}

void TForm1::FileMayHaveChanged(const QString& path)
{
    for (TRichEdit* pane : {RichEdit1, RichEdit2}) {
        const std::shared_ptr<TFileBytes>& file = pane->Store().File();
        if (file && file->FileName() == path) {
            file->Recheck();
        }
    }
    // A file replaced by a rename is watched no more: watch what the name means now,
    // since the pane still reads the old file through its handle.
    if (!FWatcher->files().contains(path)) {
        FWatcher->addPath(path);
    }
}

void TForm1::ReportChange(int side, std::weak_ptr<TFileBytes> weak)
{
    TRichEdit* pane = side == 1 ? RichEdit1 : RichEdit2;
    std::shared_ptr<TFileBytes> file = weak.lock();
    if (!file || pane->Store().File() != file) {
        return; // the pane shows another file by now
    }
    if (!Enabled() || FAskingAboutChange) {
        // A load or a comparison runs, or the other side's box is open: say it once that is
        // over, one box at a time.
        QTimer::singleShot(kRetryMs, this, [this, side, weak] { ReportChange(side, weak); });
        return;
    }
    const QString name = file->FileName();
    file.reset(); // a reload opens the file anew, and a handle kept here would hold it
    LogMake(QStringLiteral("ファイル") + VisibleName(name) +
            QStringLiteral("は読み込んだ後で変更されました。"));
    bool reload = false;
    {
        FAskingAboutChange = true;
        struct TAsked
        {
            bool& Asking;
            ~TAsked() { Asking = false; }
        } asked{FAskingAboutChange};
        reload = AskYesNo(Application->Title(),
                 QStringLiteral("ファイル ") + IsolatedName(name) +
                     QStringLiteral(" は読み込んだ後で変更されました。読み込み直しますか？"));
    }
    if (reload) {
        Application->Guard([&] { FileOpen(name, side); });
    }
}
