/*
 * Runs a save dialog, or an installed executor in its place, and keeps the chosen name so that the
 * next run opens in its folder.
 */
#include "SaveDialog.h"

#include "FileDialogRun.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

TSaveDialog::TExecutor TSaveDialog::SetExecutor(TExecutor executor)
{
    return TDialogSeam<TSaveDialog>::Set(std::move(executor));
}

bool TSaveDialog::Execute(const QString& filter, const QString& suffix)
{
    FFilter = filter;
    bool answer = false;
    if (TDialogSeam<TSaveDialog>::Run(*this, answer)) {
        return answer;
    }
    QFileDialog dialog(FParent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!FFileName.isEmpty()) {
        dialog.setDirectory(QFileInfo(QDir::fromNativeSeparators(FFileName)).absolutePath());
    }
    const std::optional<QString> chosen = RunFileDialog(dialog);
    // A cancel leaves FFileName as it was, so the next run still starts in the earlier folder.
    if (!chosen) {
        return false;
    }
    FFileName = *chosen;
    return true;
}
