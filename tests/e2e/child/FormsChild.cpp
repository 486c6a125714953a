// The program's three windows on a real display, driven line by line through standard
// input, for tests that look at them from outside with a window manager's tools:
//   show2 / show3   Form2 / Form3 shown as a load or a comparison shows it; replies
//                   "shown2 WINID" / "shown3 WINID" (decimal X window ids)
//   hide2 / hide3   the dialog closed as the end of a load closes it; replies "hidden"
//   panes           replies "panes OUTER PANE LOG STATUS": Form1's outer height, the
//                   panes' height, the log's and the status bar's heights
//   stops           replies "stops A B": whether Form2's and Form3's operation would stop
//                   (the dialog no longer showing: 1, else 0)
// It starts by showing Form1 and replying "main WINID".
#include "Application.h"
#include "ChildForms.h"
#include "CompProgress.h"
#include "Memo.h"
#include "Progress.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "hikaku.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    TApplication app;
    PrepareChildApplication(app);
    MakeChildForms();
    Say(QStringLiteral("main %1").arg(Form1->winId()));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "show2") {
                Form2->Show();
                Say(QStringLiteral("shown2 %1").arg(Form2->winId()));
            } else if (command == "show3") {
                Form3->Show();
                Say(QStringLiteral("shown3 %1").arg(Form3->winId()));
            } else if (command == "hide2") {
                Form2->Close();
                Say(QStringLiteral("hidden"));
            } else if (command == "hide3") {
                Form3->Close();
                Say(QStringLiteral("hidden"));
            } else if (command == "stops") {
                Say(QStringLiteral("stops %1 %2")
                        .arg(Form2->Showing() ? 0 : 1)
                        .arg(Form3->Showing() ? 0 : 1));
            } else if (command == "panes") {
                Say(QStringLiteral("panes %1 %2 %3 %4")
                        .arg(Form1->OuterHeight())
                        .arg(Form1->RichEdit1->height())
                        .arg(Form1->Logmemo->height())
                        .arg(Form1->StatusBar1->height()));
            }
        }
    });
    const int code = QApplication::exec();
    DestroyForms();
    return code;
}
