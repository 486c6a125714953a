// TOpenDialog: the platform's standard dialog for choosing a file to open.
//
// Every setting is the dialog's default: no filter, no title, no starting folder of its
// own, one file per choice, and the file need not exist (the loader reports a missing
// one). Each instance remembers the name last chosen through it and starts there the
// next time, so two dialogs remember two names.
//
// Execute shows it modally: OK stores the chosen full path in FileName() and returns
// true; Cancel returns false and keeps the name. The parent, which may be null, only
// places the dialog; it is not owned.
#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

class TOpenDialog
{
public:
    using TExecutor = std::function<bool(TOpenDialog& dialog)>;

    explicit TOpenDialog(QWidget* parent = nullptr) : FParent(parent) {}

    bool Execute();
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    // Sets up a file dialog the way Execute shows it, starting at fileName.
    static void Prepare(QFileDialog& dialog, const QString& fileName);

    // Replaces what Execute does for every instance (a test seam; nullptr restores the
    // real dialog); returns the previous executor.
    static TExecutor SetExecutor(TExecutor executor);

private:
    QWidget* FParent;
    QString FFileName;
};
