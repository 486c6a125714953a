// The primary selection for real, between processes on an X server of their own (Xvfb,
// no window manager): what offscreen tests cannot show, as that platform has no
// primary selection at all. A paste by the middle button is one step to undo.
#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace {

void Mouse(const QString& xdotool, const QProcessEnvironment& environment, const QStringList& steps)
{
    TChild mouse(xdotool, steps, environment);
    ASSERT_TRUE(mouse->waitForFinished(30000)) << "xdotool did not finish";
    EXPECT_EQ(mouse->exitCode(), 0) << mouse->readAllStandardError().toStdString();
}

TEST(TextView, SelectingSetsThePrimarySelectionAndAMiddleClickPastesItUnderXvfb)
{
    SKIP_WITHOUT_X_SERVER("xdotool");
    const QString xdotool = Tool("xdotool");
    const QString program = QString::fromUtf8(SELECTION_VIEW_PROGRAM);
    TXvfb server;
    ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
    const QProcessEnvironment environment = server.Environment();
    TChild view(program, {QStringLiteral("view")}, environment);
    QByteArray viewOutput;
    ASSERT_TRUE(WaitForOutput(*view, viewOutput, "ready\n", 30000))
        << "the view did not come up: " << view->readAllStandardError().toStdString();

    // A double click on "beta" (row 0, columns 6 to 10; cells are 6 or so pixels wide).
    Mouse(xdotool, environment,
          {QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("8"),
           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
           QStringLiteral("1")});
    QByteArray readOutput;
    bool read = false;
    // The view takes the selection once it has handled the click: ask until it has.
    for (int attempt = 0; attempt < 60 && !read; ++attempt) {
        TChild reader(program, {QStringLiteral("read")}, environment);
        read = WaitForOutput(*reader, readOutput, "primary beta\n", 500);
        readOutput += reader->readAllStandardOutput();
    }
    EXPECT_TRUE(read) << "another process did not read the selected word; it read: "
                      << readOutput.toStdString();

    // Another program's primary selection, pasted by a middle click at the end of row 1.
    TChild owner(program, {QStringLiteral("own"), QStringLiteral("pasted")}, environment);
    QByteArray ownerOutput;
    ASSERT_TRUE(WaitForOutput(*owner, ownerOutput, "ready\n", 30000))
        << "the owner did not come up: " << owner->readAllStandardError().toStdString();
    Mouse(xdotool, environment,
          {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("22"),
           QStringLiteral("click"), QStringLiteral("2")});
    EXPECT_TRUE(WaitForOutput(*view, viewOutput, "text alpha beta|gammapasted\n", 30000))
        << "the middle click did not paste at the end of row 1; the view said: "
        << viewOutput.toStdString();
    // The paste is one step: Ctrl+Z takes it back whole.
    Mouse(xdotool, environment, {QStringLiteral("key"), QStringLiteral("ctrl+z")});
    EXPECT_TRUE(WaitForOutput(*view, viewOutput, "text alpha beta|gamma\n", 30000))
        << "Ctrl+Z did not undo the paste; the view said: " << viewOutput.toStdString();
}

} // namespace
