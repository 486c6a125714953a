#include "OpenDialog.h"

#include "FileDialogRun.h"

#include <QDir>
#include <QFileDialog>

TOpenDialog::TExecutor TOpenDialog::SetExecutor(TExecutor executor)
{
    return TDialogSeam<TOpenDialog>::Set(std::move(executor));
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
    bool answer = false;
    if (TDialogSeam<TOpenDialog>::Run(*this, answer)) {
        return answer;
    }
    QFileDialog dialog(FParent);
    Prepare(dialog, FFileName);
    const std::optional<QString> chosen = RunFileDialog(dialog);
    if (!chosen) {
        return false;
    }
    FFileName = *chosen;
    return true;
}
