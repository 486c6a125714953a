// The main window with データの解釈 beside it, its caret on a differing cell, saved as one
// picture of the screen: for looking at the window as a user meets it (under xvfb-run, or
// offscreen, where each window is drawn into the picture at its place).
//
// Usage: data_values_shot OUT.png
#include "ChildForms.h"
#include "DataValuesForm.h"
#include "RichEdit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
    }
}

// Runs the event loop until `done()`, 30 s at most.
template <class F> bool Soon(F done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        Say(QStringLiteral("usage: data_values_shot OUT.png"));
        return 2;
    }
    TApplication app;
    PrepareChildApplication(app);
    MakeChildForms();
    Form1->move(20, 20);

    QTemporaryDir dir;
    QByteArray left;
    for (int i = 0; i < 16 * 40 + 5; ++i) {
        left.append(static_cast<char>((i * 37 + 11) & 0xFF));
    }
    QByteArray right = left;
    const QByteArray text =
        QByteArrayLiteral("\xE3\x81\x82\x82\xA0"); // あ in UTF-8, あ in Shift_JIS
    right.replace(0x124, text.size(), text);
    Write(dir.filePath(QStringLiteral("left.bin")), left);
    Write(dir.filePath(QStringLiteral("right.bin")), right);
    Application->Guard([&] { Form1->FileOpen(dir.filePath(QStringLiteral("left.bin")), 1); });
    Application->Guard([&] { Form1->FileOpen(dir.filePath(QStringLiteral("right.bin")), 2); });

    TRichEdit* pane = Form1->RichEdit2;
    pane->setFocus();
    pane->SetSelection({0x12, 3 * 4}, {0x12, 3 * 4});
    Form1->ShowDataValues(pane);
    TDataValuesForm* window = Form1->DataValues();
    const bool shown = Soon([&] { return window->ShownAddress() == 0x124; });
    QDeadlineTimer settle(300); // a few frames for the window manager to place the windows
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        const QRect both = Form1->frameGeometry().united(window->frameGeometry());
        shot = QPixmap(both.size());
        shot.fill(Qt::darkGray);
        QPainter painter(&shot);
        for (QWidget* w : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(window)}) {
            painter.drawPixmap(w->geometry().topLeft() - both.topLeft(), w->grab());
        }
    } else {
        shot = QGuiApplication::primaryScreen()->grabWindow(0);
    }
    const bool saved = shot.save(args[1]);
    Say(QStringLiteral("address %1 shown %2 saved %3")
            .arg(window->ShownAddress())
            .arg(shown)
            .arg(saved));
    DestroyForms();
    return shown && saved ? 0 : 1;
}
