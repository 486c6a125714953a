// Names come from whoever made the file: the real error box and the program's tooltips
// show them as plain text, so a name that looks like markup neither renders nor makes Qt
// load an image from a device or a FIFO.
#include "Application.h"
#include "Exception.h"
#include "Rescue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct TSeenBox
{
    bool Found = false;
    Qt::TextFormat Format = Qt::AutoText;
    QString Text;
};

// Shows the real error box for message; a timer reads the box and closes it.
TSeenBox ShowRealErrorBox(const QString& message)
{
    TSeenBox seen;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box != nullptr && box->isVisible()) {
                seen = {true, box->textFormat(), box->text()};
                box->done(QMessageBox::Ok);
            }
        }
    });
    closer.start();
    // A watchdog of its own: the box must be found and closed, not left waiting.
    QTimer::singleShot(30000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    const TApplication::TErrorBox recorder = TApplication::SetErrorBox(nullptr);
    Application->ShowException(std::make_exception_ptr(EFOpenError(message)));
    TApplication::SetErrorBox(recorder);
    return seen;
}

TEST(PlainText, ErrorBoxAndToolTipsShowMarkupLikeNamesLiterallyAndReturn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
#endif
    // Should a reader block on the FIFO anyway, a writer that opens and closes it after the
    // deadline gives that reader its end of file.
    TRescue rescue(std::chrono::seconds(30), [name = QFile::encodeName(fifo)](TRescue& r) {
#ifndef _WIN32
        do {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        } while (!r.WaitFinished(std::chrono::milliseconds(50)));
#else
        (void)r;
        (void)name;
#endif
    });

    const QString names[] = {
        QStringLiteral("<h1>x</h1>"),
        QStringLiteral("<img src=/dev/zero>"),
        // A folder named after an image whose source is a FIFO nobody writes to.
        dir.filePath(QStringLiteral("<img src=%1>")).arg(fifo),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString message =
            QStringLiteral("ファイル ") + name + QStringLiteral(" は開けません");
        const TSeenBox seen = ShowRealErrorBox(message);
        ASSERT_TRUE(seen.Found) << "the real error box was never shown";
        EXPECT_EQ(seen.Format, Qt::PlainText);
        EXPECT_EQ(seen.Text, message + QLatin1Char('.'));

        QWidget widget;
        widget.setToolTip(name);
        widget.show();
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&widget, &help);
        EXPECT_TRUE(QToolTip::isVisible()) << "the tooltip was shown";
        EXPECT_TRUE(QToolTip::text().contains(name.toHtmlEscaped())) << "shown escaped, literally";
        QToolTip::hideText();
    }
    EXPECT_FALSE(rescue.Rescued()) << "a reader blocked on the FIFO until the rescue";
}

} // namespace
