// TSaveDialog: the platform's standard dialog for choosing the name of a file to write.
//
// Execute shows it modally, with one filter ("CSV ファイル (*.csv)"): a name typed
// without an extension gets the filter's, and choosing a file that exists asks before
// it is replaced. OK stores the chosen full path in FileName() and returns true; Cancel
// returns false. Each instance starts in the folder of the name last chosen through it.
// The parent, which may be null, only places the dialog; it is not owned.
#pragma once

#include <QString>
#include <functional>

class QWidget;

class TSaveDialog
{
public:
    using TExecutor = std::function<bool(TSaveDialog& dialog)>;

    explicit TSaveDialog(QWidget* parent = nullptr) : FParent(parent) {}

    // filter: "説明 (*.ext)"; suffix: the extension given to a name without one.
    bool Execute(const QString& filter, const QString& suffix);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    const QString& Filter() const { return FFilter; }

    // Replaces what Execute does for every instance (a test seam; nullptr restores the
    // real dialog); returns the previous executor. Filter() is set when it runs.
    static TExecutor SetExecutor(TExecutor executor);

private:
    QWidget* FParent;
    QString FFileName;
    QString FFilter;
};
