/*
 * Runs a file dialog modally and returns the first selected file as an absolute path with native
 * separators; cancelling gives nothing.
 */
#include "FileDialogRun.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::optional<QString> RunFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
}
