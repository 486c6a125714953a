// A drag source for the two-process drop test: a window that starts a copy drag of one
// file when pressed, and keeps serving the drag's data until the target has fetched it
// after the drop (or 30 seconds have passed). Prints "dragging" when the drag starts,
// "action N" when the drag's exec returns, and "finished" when the target has answered
// the drop (the platform lets go of the drag then, which a file manager waits for).
//
// Usage: drag_source FILE X Y. Prints "ready" once its window is up at X, Y.
#include "ReadyWhenExposed.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <utility>

namespace {

bool Leaving = false; // the program is ending: what goes now goes with it

// Counts how often the target asks for the data.
class TCountingData : public QMimeData
{
public:
    mutable int FFetches = 0;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        ++FFetches;
        return QMimeData::retrieveData(mimeType, type);
    }
};

class TSourceWindow : public QWidget
{
public:
    explicit TSourceWindow(QString file) : FFile(std::move(file)) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* payload = new TCountingData;
        payload->setUrls({QUrl::fromLocalFile(FFile)});
        drag->setMimeData(payload);
        QObject::connect(drag, &QObject::destroyed, [] {
            if (!Leaving) {
                std::printf("finished\n");
                std::fflush(stdout);
            }
        });
        std::printf("dragging\n"); // the test moves the pointer only from now on
        std::fflush(stdout);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
        std::printf("action %d\n", static_cast<int>(action));
        std::fflush(stdout);
        // The target reads the payload after the drop: stay until it has.
        const int fetchesAtDrop = payload->FFetches;
        auto* poll = new QTimer(this);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(poll, &QTimer::timeout, this, [payload, fetchesAtDrop, waited] {
            if (payload->FFetches > fetchesAtDrop || waited.elapsed() > 30000) {
                QTimer::singleShot(300, qApp, &QCoreApplication::quit);
            }
        });
        poll->start(50);
    }

private:
    QString FFile;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        return 2;
    }
    TSourceWindow window(args[1]);
    window.setGeometry(args[2].toInt(), args[3].toInt(), 150, 150);
    window.show();
    QTimer::singleShot(90000, &app, [] { QCoreApplication::exit(3); }); // never hang a test
    SayReadyWhenExposed(window);
    const int result = app.exec();
    Leaving = true;
    return result;
}
