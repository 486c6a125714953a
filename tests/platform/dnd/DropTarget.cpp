// A drop target for the two-process drop test: a window whose child area is registered
// with TDropFileTarget. Prints "ready" once its window is up at X, Y, then one line
// "over" when a drag first moves over the area, "dropped <path>" for each file of the
// first drop, and quits.
//
// With HOLD, the drop's handler works on as a load does, running the event loop, until
// the file HOLD exists (or a minute has passed): it prints "holding" when it starts
// and "released" when it ends.
//
// Usage: drop_target X Y [HOLD]
#include "Application.h"
#include "DropFileTarget.h"

#include "ReadyWhenExposed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class TOverFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragMove && !FSaid) {
            FSaid = true;
            std::printf("over\n");
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool FSaid = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    TApplication app;
    const QStringList args = qtApp.arguments();
    if (args.size() != 3 && args.size() != 4) {
        return 2;
    }
    const QString hold = args.size() == 4 ? args[3] : QString();
    QWidget window;
    window.setGeometry(args[1].toInt(), args[2].toInt(), 200, 200);
    auto* area = new QWidget(&window);
    area->setGeometry(0, 0, 200, 200);
    // The drop lands on a child that takes no drops itself, as on a pane in a panel.
    auto* child = new QWidget(area);
    child->setGeometry(0, 20, 200, 180);
    TDropFileTarget target;
    target.Register(area);
    target.OnDrop = [&target, &hold](const QPoint&, Qt::KeyboardModifiers) {
        for (const QString& file : target.Files()) {
            std::printf("dropped %s\n", file.toUtf8().constData());
        }
        std::fflush(stdout);
        if (!hold.isEmpty()) {
            std::printf("holding\n");
            std::fflush(stdout);
            QElapsedTimer held;
            held.start();
            while (!QFileInfo::exists(hold) && held.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
            std::printf("released\n");
            std::fflush(stdout);
        }
        // Let the drop finish towards the source before going.
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    };
    // "over" once a drag has reached the area, so that the test releases only then.
    TOverFilter over;
    area->installEventFilter(&over);
    window.show();
    QTimer::singleShot(90000, &qtApp, [] { QCoreApplication::exit(3); }); // never hang a test
    SayReadyWhenExposed(window);
    return qtApp.exec();
}
