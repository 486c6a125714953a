// The window 相違の一覧 with its aligned dump on a small pair, the first hunk chosen, saved
// as a picture: for looking at the dump as a user meets it (under xvfb-run).
//
// Usage: aligned_dump_shot OUT.png insert|delete|replace
//   insert: 40 bytes inserted on the right; delete: 37 bytes taken out of it; replace:
//   5 bytes of the left replaced by 23 others.
#include "AlignedDump.h"
#include "ChildForms.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "RowView.h"

#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <random>

namespace {

QByteArray Random(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray b;
    for (int i = 0; i < n; ++i) {
        // Letters and digits among other bytes, so that the character columns show both.
        const auto v = static_cast<int>(rng() & 0xFF);
        b.append(static_cast<char>(v < 0x60 ? 0x30 + v % 0x4B : v));
    }
    return b;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        Say(QStringLiteral("usage: aligned_dump_shot OUT.png insert|delete|replace [WIDTH]"));
        return 2;
    }
    TApplication app;
    PrepareChildApplication(app);
    MakeChildForms();
    Form1->move(0, 0);

    QTemporaryDir dir;
    const QByteArray left = Random(4096, 7);
    QByteArray right = left;
    if (args[2] == QLatin1String("insert")) {
        right.insert(0x305, Random(40, 8));
    } else if (args[2] == QLatin1String("delete")) {
        right.remove(0x305, 37);
    } else {
        right.replace(0x305, 5, Random(23, 9));
    }
    WriteFile(dir.filePath(QStringLiteral("left.bin")), left);
    WriteFile(dir.filePath(QStringLiteral("right.bin")), right);
    Application->Guard([&] { Form1->FileOpen(dir.filePath(QStringLiteral("left.bin")), 1); });
    Application->Guard([&] { Form1->FileOpen(dir.filePath(QStringLiteral("right.bin")), 2); });

    Form1->ShowDiffList();
    TDiffListForm* list = Form1->DiffList();
    const bool listed = QTest::qWaitFor([&] { return list->Current(); }, 30000);
    list->move(0, 0);
    if (args.size() > 3) {
        list->resize(args[3].toInt(), list->height()); // narrower: the dump scrolls sideways
    }
    Application->Guard([&] { list->ChooseRow(0); });
    list->Aligned->View->setFocus();
    QDeadlineTimer settle(400); // a few frames for the window manager to place the window
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QPixmap shot = QGuiApplication::platformName() == QLatin1String("offscreen")
                             ? list->grab()
                             : QGuiApplication::primaryScreen()->grabWindow(0);
    const bool saved = shot.save(args[1]);
    Say(QStringLiteral("hunks %1 rows %2 saved %3")
            .arg(list->Model->Hunks().size())
            .arg(list->Aligned->Rows().Count())
            .arg(saved));
    DestroyForms();
    return listed && saved ? 0 : 1;
}
