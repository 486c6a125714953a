// TDiffListForm's saves and copy: the list, or the comparison by offsets, written on the
// worker thread.
#include "Controls.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "DiffListText.h"
#include "Exception.h"
#include "OffsetListing.h"
#include "VisibleName.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

namespace {

// The most a copy puts on the clipboard.
constexpr qsizetype kMaxClipboardBytes = qsizetype{64} << 20;

// Whether the name may take a saved file: a new name or a regular file (through a
// symbolic link, as the save follows it). Anything else would be replaced by a regular
// file when the temporary file takes its name: a device node (as root, /dev/null
// itself), a FIFO that a program reads from, a socket.
bool MayReplace(const QString& name)
{
    const QFileInfo target(name);
    return !target.exists() || target.isFile();
}

// Writes a file through `write` into a temporary file that takes the name only when it
// is whole. False when the writing was stopped (nothing is left then).
bool SaveThrough(const QString& name, const std::function<bool(QIODevice&)>& write)
{
    const auto fail = [&](const QString& reason) {
        throw Exception(QStringLiteral("ファイル %s に保存できません: ") + reason, name);
    };
    const QString notRegular = QStringLiteral("通常のファイルではないため、置き換えません");
    if (!MayReplace(name)) {
        fail(notRegular);
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
    }
    bool whole = false;
    try {
        whole = write(file);
    } catch (const EWriteError& e) {
        file.cancelWriting();
        fail(e.Message());
    }
    if (!whole) {
        file.cancelWriting();
        return false;
    }
    // The writing may have taken a while: the name is looked at again just before it is
    // taken.
    if (!MayReplace(name)) {
        file.cancelWriting();
        fail(notRegular);
    }
    if (!file.commit()) {
        fail(file.errorString());
    }
    return true;
}

} // namespace

void TDiffListForm::SaveAs(TExport form)
{
    if (FJob.Running() || !FCurrent) {
        return;
    }
    const bool offsets = form == TExport::Offsets;
    const bool csv = form == TExport::Csv;
    if (!FSaveDialog.Execute(csv ? QStringLiteral("CSV ファイル (*.csv)")
                                 : QStringLiteral("テキスト ファイル (*.txt)"),
                             csv ? QStringLiteral("csv") : QStringLiteral("txt"))) {
        return;
    }
    const QString name = FSaveDialog.FileName();
    const TJobTexts texts{QStringLiteral("保存しています..."),
                          QStringLiteral("保存を中止しました。"),
                          QStringLiteral("保存できませんでした。")};
    TWorkInputs in;
    SayFailure(texts.Failed, [&] { in = WorkInputs(); });
    const TDiffListForm::TExport what = form;
    RunJob(
        texts,
        [=](TBackgroundJob::TRun& job) {
            const auto progress = [&job](std::int64_t done, std::int64_t total) {
                job.Progress(done, total);
            };
            SaveThrough(name, [&](QIODevice& out) {
                if (what == TExport::Offsets) {
                    return WriteOffsetDifferences(out, *in.Left, *in.Right, progress,
                                                  job.StopFlag());
                }
                return WriteDiffList(
                    out, what == TExport::Csv ? TDiffListFormat::Csv : TDiffListFormat::Text,
                    *in.Hunks, in.Totals, *in.Left, *in.Right, progress, job.StopFlag());
            });
        },
        [this, name, offsets] {
            Status->SetCaption(
                (offsets ? QStringLiteral("オフセットごとの相違を ") : QStringLiteral("一覧を ")) +
                IsolatedName(name) + QStringLiteral(" に保存しました。"));
        });
}

TDiffListForm::TWorkInputs TDiffListForm::WorkInputs() const
{
    FLeft.CheckUnchanged();
    FRight.CheckUnchanged();
    return {FLeft.OpenInput(), FRight.OpenInput(), Model->SharedHunks(), FTotals};
}

void TDiffListForm::CopyList()
{
    if (FJob.Running() || !FCurrent) {
        return;
    }
    const TJobTexts texts{QStringLiteral("コピーしています..."),
                          QStringLiteral("コピーを中止しました。"),
                          QStringLiteral("コピーできませんでした。")};
    TWorkInputs in;
    SayFailure(texts.Failed, [&] { in = WorkInputs(); });
    auto text = std::make_shared<QByteArray>();
    RunJob(
        texts,
        [=](TBackgroundJob::TRun& job) {
            QBuffer buffer(text.get());
            buffer.open(QIODevice::WriteOnly);
            WriteDiffList(
                buffer, TDiffListFormat::Text, *in.Hunks, in.Totals, *in.Left, *in.Right,
                [&](std::int64_t done, std::int64_t total) {
                    if (text->size() > kMaxClipboardBytes) {
                        throw EOutOfResources(
                            QStringLiteral("一覧が大きすぎるためクリップボードにコピーできません"));
                    }
                    job.Progress(done, total);
                },
                job.StopFlag());
        },
        [this, text] {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(*text));
            Status->SetCaption(QStringLiteral("一覧をクリップボードにコピーしました。"));
        });
}
