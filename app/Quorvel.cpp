// Start-up: the command line, the application object, the three windows in their order,
// the files named on the command line, the event loop. A failure while starting is shown
// in a box of its own and ends the program with 1.
#include "Program.h"

#include "Application.h"
#include "CommandLine.h"
#include "ConsoleOutput.h"
#include "Desktop.h"
#include "Forms.h"
#include "Report.h"
#include "StartupError.h"
#include "VisibleName.h"
#include "hikaku.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <algorithm>

namespace {

std::function<void()> AfterCommandLineFiles;

// What needs no window: the usage, the version, the report. Usage mistakes go to the
// error stream and end with 2.
int RunWithoutWindow(const TCommandLine& line)
{
    TConsoleOutput out(TConsoleOutput::TStream::Out);
    TConsoleOutput err(TConsoleOutput::TStream::Err);
    TConsoleOutput::IgnoreBrokenPipe();
    switch (line.Action) {
    case TCommandLine::TAction::Help:
        out.Write(UsageText());
        return out.Flush() ? 0 : 2;
    case TCommandLine::TAction::Version:
        out.Write(VersionText());
        return out.Flush() ? 0 : 2;
    case TCommandLine::TAction::Report:
        return line.Align ? RunAlignReport(line.Files[0], line.Files[1], line.Form, out, err)
                          : RunReport(line.Files[0], line.Files[1], out, err);
    default:
        err.Write(QStringLiteral("Quorvel: ") + VisibleName(line.Mistake) + u'\n' + UsageText());
        err.Flush();
        return 2;
    }
}

// The files of the command line, once the event loop runs: each loaded as its side's
// open command would, an error shown as after that command.
void OpenCommandLineFiles(const QStringList& files)
{
    if (files.isEmpty() && !AfterCommandLineFiles) {
        return;
    }
    QTimer::singleShot(0, Form1, [files] {
        for (qsizetype i = 0; i < files.size(); ++i) {
            Application->Guard([&] { Form1->FileOpen(files[i], static_cast<int>(i) + 1); });
        }
        if (AfterCommandLineFiles) {
            AfterCommandLineFiles();
        }
    });
}

} // namespace

void SetAfterCommandLineFiles(std::function<void()> f)
{
    AfterCommandLineFiles = std::move(f);
}

int RunProgram(int argc, char* argv[])
{
    const TCommandLine line = ParseCommandLine(ProcessArguments(argc, argv), WorkingFolder());
    if (line.Action != TCommandLine::TAction::Window) {
        QCoreApplication core(argc, argv);
        return RunWithoutWindow(line);
    }
    // The toolkit reads its options from the arguments before "--" only: after it
    // everything is a file's name.
    int toolkitArgc = std::min(argc, line.ToolkitCount);
    QApplication qtApp(toolkitArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    const std::unique_ptr<QTranslator> toolkitTexts =
        InstallToolkitCatalogue(ToolkitCatalogueFolders());
    SetApplicationFont();
    QIcon icon(QStringLiteral(":/MAINICON.png"));
    for (const int size : {16, 48, 256}) {
        icon.addFile(QStringLiteral(":/quorvel-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);
    // The dialogs are hidden most of the time; only the main window's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TApplication app;
    app.SetTitle(QStringLiteral("ラビッカ"));

    int exitCode = 0;
    try {
        CreateForms();
        ShowMainForm(*Form1);
        OpenCommandLineFiles(line.Files);
    } catch (...) {
        ShowStartupError(std::current_exception());
        exitCode = 1;
    }
    if (exitCode == 0) {
        QApplication::exec();
    }
    DestroyForms();
    return exitCode;
}
