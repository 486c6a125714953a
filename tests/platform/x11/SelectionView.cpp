// The processes of the primary-selection test, on an X server of their own:
//   selection_view view        a pane at the screen's top left over the rows
//                              "alpha beta" and "gamma"; prints "ready", then
//                              "text <row>|<row>" after each change of its text
//   selection_view read        prints "primary <text>" with the primary selection, and ends
//   selection_view own TEXT    makes TEXT the primary selection, prints "ready", and stays
#include "Application.h"
#include "RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <cstdio>

namespace {
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    TApplication app;
    const QStringList args = qtApp.arguments();
    QTimer::singleShot(90000, &qtApp, [] { QCoreApplication::exit(3); }); // never hang a test
    const QString mode = args.value(1);
    if (mode == QStringLiteral("read")) {
        // Asked on the next turn of the loop, so that the request goes to the X server.
        QTimer::singleShot(0, &qtApp, [] {
            Say(QStringLiteral("primary ") +
                QGuiApplication::clipboard()->text(QClipboard::Selection));
            QCoreApplication::quit();
        });
        return qtApp.exec();
    }
    if (mode == QStringLiteral("own") && args.size() == 3) {
        QGuiApplication::clipboard()->setText(args[2], QClipboard::Selection);
        QTimer::singleShot(300, &qtApp, [] { Say(QStringLiteral("ready")); });
        return qtApp.exec();
    }
    if (mode != QStringLiteral("view")) {
        return 2;
    }
    TRichEdit view;
    TPaneStore& doc = view.Store();
    doc.Add(QStringLiteral("alpha beta"));
    doc.Replace({1, 0}, {1, 0}, QStringLiteral("gamma"));
    view.setGeometry(0, 0, 300, 200);
    // In place of the view's own callback, which asks for the same refresh.
    doc.SetOnChanged([&] {
        QTimer::singleShot(0, &view, [&] {
            view.Refresh();
            QStringList rows;
            for (std::int64_t r = 0; r < doc.RowCount(); ++r) {
                rows << doc.RowText(r);
            }
            Say(QStringLiteral("text ") + rows.join(QLatin1Char('|')));
        });
    });
    view.show();
    QTimer::singleShot(300, &qtApp, [] { Say(QStringLiteral("ready")); });
    return qtApp.exec();
}
