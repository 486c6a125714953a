// The main window with one of the program's own windows beside it, saved as one picture of
// the screen: for looking at a window as a user meets it (under xvfb-run, or offscreen,
// where each window is drawn into the picture at its place).
//
// - values: データの解釈 beside the main window, the caret on a differing cell;
// - find: 検索 after it found a match that it stood over (in the middle of the right
//   pane), so that it moved off it.
//
// Usage: window_shot values|find OUT.png
#include "ChildForms.h"
#include "DataValuesForm.h"
#include "FindForm.h"
#include "RichEdit.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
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

// A pair of files that differ in a few bytes, loaded and compared.
void LoadPair(const QTemporaryDir& dir)
{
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
}

// データの解釈 following the right pane's caret on the differing cell at 0x124.
TForm* ShowValues(QString& said)
{
    TRichEdit* pane = Form1->RichEdit2;
    pane->setFocus();
    pane->SetSelection({0x12, 3 * 4}, {0x12, 3 * 4});
    Form1->ShowDataValues(pane);
    TDataValuesForm* window = Form1->DataValues();
    const bool shown = Soon([&] { return window->ShownAddress() == 0x124; });
    said = QStringLiteral("address %1 shown %2").arg(window->ShownAddress()).arg(shown);
    return shown ? window : nullptr;
}

// 検索 put over the middle of the right pane, where the match it finds is shown.
TForm* ShowFind(QString& said)
{
    TRichEdit* pane = Form1->RichEdit2;
    pane->setFocus();
    pane->SetSelection({0, 0}, {0, 0});
    Form1->ShowFind(pane);
    TFindForm* window = Form1->FindWindow();
    window->Pattern->setText(QStringLiteral("E3 81 82"));
    window->Where->setCurrentIndex(static_cast<int>(TFindForm::TWhere::Right));
    const QPoint middle = pane->viewport()->mapToGlobal(pane->viewport()->rect().center());
    window->move(middle - QPoint(window->width() / 2, window->height() / 2));
    QDeadlineTimer settle(300); // a few frames for the window manager to place it
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QPoint before = window->pos();
    window->FindClick();
    const bool found = Soon([&] { return !window->Busy(); }) && pane->CaretPos() != pane->AnchorPos();
    said = QStringLiteral("found %1 moved from %2,%3 to %4,%5")
               .arg(found)
               .arg(before.x())
               .arg(before.y())
               .arg(window->pos().x())
               .arg(window->pos().y());
    return found ? window : nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    const QStringList args = QApplication::arguments();
    const bool values = args.size() == 3 && args[1] == QStringLiteral("values");
    const bool find = args.size() == 3 && args[1] == QStringLiteral("find");
    if (!values && !find) {
        Say(QStringLiteral("usage: window_shot values|find OUT.png"));
        return 2;
    }
    TApplication app;
    PrepareChildApplication(app);
    MakeChildForms();
    Form1->move(20, 20);
    QTemporaryDir dir;
    LoadPair(dir);

    QString said;
    TForm* window = values ? ShowValues(said) : ShowFind(said);
    QDeadlineTimer settle(300); // a few frames for the window manager to place the windows
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QPixmap shot;
    if (window == nullptr) {
        // Nothing to show.
    } else if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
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
    const bool saved = !shot.isNull() && shot.save(args[2]);
    Say(said + QStringLiteral(" saved %1").arg(saved));
    DestroyForms();
    return window != nullptr && saved ? 0 : 1;
}
