// Start-up: the application object, the three windows in their order, the event loop.
// A failure while starting is shown in a box of its own and ends the program with 1.
#include "Application.h"
#include "CompProgress.h"
#include "Desktop.h"
#include "Progress.h"
#include "StartupError.h"
#include "hikaku.h"

#include <QApplication>
#include <QIcon>
#include <new>

namespace {

// Form1 refers to the main window while its construction runs, so that handlers
// fired meanwhile (a resize) reach it.
void CreateForm1()
{
    void* memory = ::operator new(sizeof(TForm1));
    Form1 = static_cast<TForm1*>(memory);
    try {
        new (memory) TForm1();
    } catch (...) {
        Form1 = nullptr;
        ::operator delete(memory);
        throw;
    }
}

void DestroyForm1()
{
    if (Form1 != nullptr) {
        Form1->~TForm1();
        ::operator delete(static_cast<void*>(Form1));
        Form1 = nullptr;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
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
        CreateForm1();
        Form1->SetMainForm(true);
        Form2 = new TForm2();
        Form3 = new TForm3();
        ShowMainForm(*Form1);
    } catch (...) {
        ShowStartupError(std::current_exception());
        exitCode = 1;
    }
    if (exitCode == 0) {
        QApplication::exec();
    }
    // The last created first.
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    DestroyForm1();
    return exitCode;
}
