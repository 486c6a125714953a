#include "OpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

TOpenDialog::TExecutor& Executor()
{
    static TOpenDialog::TExecutor executor;
    return executor;
}

} // namespace

TOpenDialog::TExecutor TOpenDialog::SetExecutor(TExecutor executor)
{
    TExecutor previous = std::move(Executor());
    Executor() = std::move(executor);
    return previous;
}

void TOpenDialog::Prepare(QFileDialog& dialog, const QString& fileName)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile: a name typed for a file that is not there is taken, not refused.
    dialog.setFileMode(QFileDialog::AnyFile);
    // No title of its own: the toolkit's default one shows, in its catalogue's language.
    if (!fileName.isEmpty()) {
        // An absolute name also opens its folder; an empty one leaves the platform's choice.
        dialog.selectFile(QDir::fromNativeSeparators(fileName));
    }
}

bool TOpenDialog::Execute()
{
    if (Executor()) {
        // A copy: the executor may replace itself while it runs.
        const TExecutor executor = Executor();
        return executor(*this);
    }
    QFileDialog dialog(FParent);
    Prepare(dialog, FFileName);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    FFileName = QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
    return true;
}
