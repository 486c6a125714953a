// Start-up of the program. Until the main window exists this shows an empty window
// with the program's caption, so that the run command has something to show.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The application name, not the display name: Qt appends a display name to every caption.
    QApplication::setApplicationName(QStringLiteral("ラビッカ"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("ラビッカ Ver.0.5"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
