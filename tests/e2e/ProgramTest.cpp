// The real program on an Xvfb display, driven by the keyboard as a person would:
// open a left and a right file through the File menu, then look at the window.
#include "ChildProcess.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct TTools
{
    QString Xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QString Import = QStandardPaths::findExecutable(QStringLiteral("import"));
    bool Ready() const
    {
        return !Xdotool.isEmpty() && !Import.isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
    }
};

// Runs a command to its end and returns its standard output.
QByteArray RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    TChild child(program, args, env);
    child->waitForFinished(15000);
    return child->readAllStandardOutput();
}

struct TColours
{
    int Red = 0;
    int Blue = 0;
};

// Red and blue text pixels in the right half of a screenshot.
TColours CountColours(const QImage& shot)
{
    TColours c;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
                ++c.Red;
            } else if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60) {
                ++c.Blue;
            }
        }
    }
    return c;
}

TEST(Program, OpensTwoFilesFromTheFileMenuAndShowsTheirDifferences)
{
#ifdef _WIN32
    GTEST_SKIP() << "drives the program on an X server, which Windows does not have";
#endif
    const TTools tools;
    if (!tools.Ready()) {
        GTEST_SKIP() << "needs Xvfb, xdotool and import (imagemagick) to drive the program";
    }
    QTemporaryDir dir;
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    const QString right = dir.filePath(QStringLiteral("right.bin"));
    QByteArray bytes = PatternBytes(600, 11);
    WriteFile(left, bytes);
    bytes[0x15] = static_cast<char>(bytes[0x15] ^ 0xFF);
    bytes[333] = static_cast<char>(bytes[333] ^ 0x01);
    WriteFile(right, bytes.left(560));

    TXvfb server(QStringLiteral("1280x1024x24"));
    ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
    const QProcessEnvironment env = server.Environment();
    TChild program(QString::fromUtf8(QUORVEL_PROGRAM), {}, env);
    ASSERT_TRUE(program->waitForStarted(10000));

    const auto xdotool = [&](const QStringList& args) { return RunTool(tools.Xdotool, args, env); };
    const QByteArray window =
        xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                 QStringLiteral("Ver.0.5")})
            .split('\n')
            .first();
    ASSERT_FALSE(window.isEmpty()) << "the main window did not appear";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(window)}).trimmed(),
              QStringLiteral("ラビッカ Ver.0.5").toUtf8());

    // File menu, first or second command, then the file's name into the open dialog.
    const auto open = [&](bool second, const QString& path) {
        xdotool({QStringLiteral("windowfocus"), QString::fromLatin1(window)});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
        QThread::msleep(500);
        if (second) {
            xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        } else {
            xdotool({QStringLiteral("key"), QStringLiteral("o")});
        }
        QThread::msleep(1500);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(1000);
    };
    open(false, left);
    open(true, right);

    const QString shotPath = dir.filePath(QStringLiteral("shot.png"));
    TColours colours;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
        RunTool(tools.Import, {QStringLiteral("-window"), QString::fromLatin1(window), shotPath}, env);
        colours = CountColours(QImage(shotPath));
        if (colours.Red > 0 && colours.Blue > 0) {
            break;
        }
        QThread::msleep(500);
    }
    EXPECT_GT(colours.Red, 20) << "red cells in the right pane";
    EXPECT_GT(colours.Blue, 20 * colours.Red / 10) << "mostly blue";
    EXPECT_EQ(program->state(), QProcess::Running) << "the program is still up";
}

} // namespace
