// The program's windows in a process of their own, for tests that run it under a memory
// limit: loads and compares a pair of files larger than the limit, edits the right pane,
// then opens two small files through the real open dialog (answered by a timer) so that
// they load and compare.
//
// Usage: memory_limit_child BIGLEFT BIGRIGHT LEFT RIGHT [wait]. With "wait" it first prints
// "vm BYTES" (its address space in use) and waits for a line on its input, so that the
// test can set a limit from there. Each step prints one line; the test reads them.
#include "Application.h"
#include "ChildForms.h"
#include "CompProgress.h"
#include "Progress.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "hikaku.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5) {
        Say(QStringLiteral("usage: memory_limit_child BIGLEFT BIGRIGHT LEFT RIGHT [wait]"));
        return 2;
    }
    TApplication app;
    PrepareChildApplication(app);
    MakeChildForms();
    QApplication::processEvents();

    if (args.size() > 5 && args[5] == QLatin1String("wait")) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        (void)statm.open(QIODevice::ReadOnly);
        const qint64 pages = statm.readAll().split(' ').first().toLongLong();
        Say(QStringLiteral("vm %1").arg(pages * 4096));
        std::string line;
        std::getline(std::cin, line);
    }

    Say(QStringLiteral("loading"));
    Application->Guard([&] { Form1->FileOpen(args[1], 1); });
    Application->Guard([&] { Form1->FileOpen(args[2], 2); });
    Say(QStringLiteral("big lines=%1 %2 differing=%3 %4")
            .arg(Form1->RichEdit1->Store().Count())
            .arg(Form1->RichEdit2->Store().Count())
            .arg(Form1->Comparison.Lines().LineCount())
            .arg(Form1->StatusBar1->PanelText(0)));
    // An edit far into the right pane, as a user would make one.
    TPaneStore& right = Form1->RichEdit2->Store();
    const std::int64_t far = right.Count() / 2 + 100000; // in a hole: zeros
    right.Replace({far, 0}, {far, 3}, QStringLiteral("ZZ "));
    Say(QStringLiteral("edited %1").arg(right.Line(far).left(6)));

    // The real dialog, answered once it is up with the next name (again with the same
    // name should the dialog still be up a moment later).
    QStringList answers = {args[3], args[4]};
    QPointer<QFileDialog> answered;
    QString name;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        if (dialog != answered) {
            if (answers.isEmpty()) {
                return;
            }
            Say(QStringLiteral("dialog"));
            answered = dialog;
            name = answers.takeFirst();
        }
        // The whole path typed into the name field, then OK, as a person would: it does
        // not depend on the dialog having read its folder yet.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            edit->setText(name);
        } else {
            dialog->selectFile(name);
        }
        static_cast<QDialog*>(dialog)->accept(); // as the OK button does
    });
    answer.start(20);
    Application->Guard([] { Form1->Open1Click(); });
    Application->Guard([] { Form1->N2Click(); });
    answer.stop();
    Say(QStringLiteral("loaded %1 %2")
            .arg(Form1->RichEdit1->Store().Count())
            .arg(Form1->RichEdit2->Store().Count()));
    Say(QStringLiteral("verdict ") + Form1->StatusBar1->PanelText(0));

    DestroyForms();
    return 0;
}
