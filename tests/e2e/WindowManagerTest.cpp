// The three windows under a real window manager (openbox on Xvfb), looked at from outside
// as the window manager sees them: frame sizes by xwininfo and _NET_FRAME_EXTENTS, hints
// and states by xprop, a minimise by xdotool.
#include "XTools.h"

#include <QRegularExpression>
#include <QSize>
#include <gtest/gtest.h>

namespace {

struct TWmTools
{
    QString Openbox = Tool("openbox");
    QString Xprop = Tool("xprop");
    QString Xwininfo = Tool("xwininfo");
    QString Xdotool = Tool("xdotool");
};

class WindowManager : public testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X_SERVER("openbox", "xprop (x11-utils)", "xwininfo (x11-utils)", "xdotool");
        ASSERT_FALSE(FServer.Display().isEmpty()) << FServer.Error().toStdString();
        FEnv = FServer.Environment();
        FOpenbox = std::make_unique<TChild>(FTools.Openbox, QStringList(), FEnv);
        ASSERT_TRUE(WaitUntil([&] {
            return Prop(QStringLiteral("-root"), "_NET_SUPPORTING_WM_CHECK").contains("window id");
        })) << "step: openbox did not start managing the display";
        FForms = std::make_unique<TChild>(QString::fromUtf8(FORMS_CHILD), QStringList(), FEnv);
        FMain = Reply("", "main ");
        ASSERT_FALSE(FMain.isEmpty()) << "step: the main window did not appear";
    }

    // Sends a command to the forms and returns the rest of the reply line that starts
    // with `prefix`, or an empty string after 30 s.
    QString Reply(const QByteArray& command, const QByteArray& prefix)
    {
        if (!command.isEmpty()) {
            (*FForms)->write(command + '\n');
        }
        QByteArray line;
        WaitUntil([&] {
            (*FForms)->waitForReadyRead(20);
            FOutput += (*FForms)->readAllStandardOutput();
            const qsizetype at = FOutput.indexOf(prefix);
            const qsizetype end = at < 0 ? -1 : FOutput.indexOf('\n', at);
            if (end < 0) {
                return false;
            }
            line = FOutput.mid(at + prefix.size(), end - at - prefix.size());
            FOutput.remove(0, end + 1);
            return true;
        });
        return QString::fromLatin1(line);
    }

    QByteArray Prop(const QString& window, const char* property)
    {
        const QStringList where = window == QLatin1String("-root")
                                      ? QStringList{window}
                                      : QStringList{QStringLiteral("-id"), window};
        return RunTool(FTools.Xprop, where + QStringList{QString::fromLatin1(property)}, FEnv);
    }

    // The outer size: the client's size by xwininfo and the frame the window manager
    // reports in _NET_FRAME_EXTENTS; empty until the window is framed.
    QSize OuterSize(const QString& window)
    {
        const QByteArray extents = Prop(window, "_NET_FRAME_EXTENTS");
        const QRegularExpression four(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
        const auto e = four.match(QString::fromLatin1(extents));
        if (!e.hasMatch()) {
            return QSize();
        }
        const QString info =
            QString::fromLatin1(RunTool(FTools.Xwininfo, {QStringLiteral("-id"), window}, FEnv));
        const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
        const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
        if (!w.hasMatch() || !h.hasMatch()) {
            return QSize();
        }
        return QSize(w.captured(1).toInt() + e.captured(1).toInt() + e.captured(2).toInt(),
                     h.captured(1).toInt() + e.captured(3).toInt() + e.captured(4).toInt());
    }

    QByteArray State(const QString& window) { return Prop(window, "WM_STATE"); }

    TWmTools FTools;
    TXvfb FServer{QStringLiteral("1280x1024x24")};
    QProcessEnvironment FEnv;
    std::unique_ptr<TChild> FOpenbox;
    std::unique_ptr<TChild> FForms;
    QByteArray FOutput;
    QString FMain;
};

TEST_F(WindowManager, PaneHeightAtStartUpFollowsTheFramedOuterHeight)
{
    QSize outer;
    ASSERT_TRUE(WaitUntil([&] { return (outer = OuterSize(FMain)).isValid(); }))
        << "step: the main window was never framed";
    // Outer height, pane, log, status bar: the pane is the outer height less the others
    // less 100, as after any resize.
    QStringList panes;
    const bool followed = WaitUntil([&] {
        panes = Reply("panes", "panes ").split(QLatin1Char(' '));
        return panes.size() == 4 && panes[0].toInt() == outer.height() &&
               panes[1].toInt() == panes[0].toInt() - panes[2].toInt() - panes[3].toInt() - 100;
    });
    EXPECT_TRUE(followed) << "step: the panes did not follow the framed height " << outer.height()
                          << "; outer, pane, log, status: " << panes.join(u' ').toStdString();
}

TEST_F(WindowManager, DialogsHaveNoButtonHintsTheDesignedSizeAndComeBackNormal)
{
    const QString form3 = Reply("show3", "shown3 ");
    ASSERT_FALSE(form3.isEmpty()) << "step: Form3 was not shown";
    QSize outer3;
    EXPECT_TRUE(WaitUntil([&] { return (outer3 = OuterSize(form3)) == QSize(350, 160); }))
        << "step: Form3's framed outer size is " << outer3.width() << "x" << outer3.height()
        << ", not 350x160";
    // Motif hints: functions and decorations both named; move (and resize for the
    // sizeable Form3); a border and a caption and no buttons.
    EXPECT_TRUE(Prop(form3, "_MOTIF_WM_HINTS").contains("= 0x3, 0x6, 0xe, 0x0, 0x0"))
        << Prop(form3, "_MOTIF_WM_HINTS").toStdString();
    Reply("hide3", "hidden");

    const QString form2 = Reply("show2", "shown2 ");
    ASSERT_FALSE(form2.isEmpty()) << "step: Form2 was not shown";
    EXPECT_TRUE(Prop(form2, "_MOTIF_WM_HINTS").contains("= 0x3, 0x4, 0xa, 0x0, 0x0"))
        << Prop(form2, "_MOTIF_WM_HINTS").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return State(form2).contains("Normal"); }))
        << "step: Form2 was not mapped normal";

    // Minimised by the user during one load, which goes on: the window manager's hiding is
    // no stop. The next load shows it again.
    RunTool(FTools.Xdotool, {QStringLiteral("windowminimize"), form2}, FEnv);
    ASSERT_TRUE(WaitUntil([&] { return State(form2).contains("Iconic"); }))
        << "step: the window manager did not minimise Form2: " << State(form2).toStdString();
    // (Form2's stop comes first; Form3's was requested when it was closed above.)
    EXPECT_EQ(Reply("stops", "stops "), QStringLiteral("0 1")) << "a minimise stopped the load";
    Reply("hide2", "hidden");
    EXPECT_EQ(Reply("stops", "stops "), QStringLiteral("1 1")) << "the dialog's close is its stop";
    // (Qt may give the dialog a new native window on the way.)
    const QString again = Reply("show2", "shown2 ");
    ASSERT_FALSE(again.isEmpty()) << "step: Form2 was not shown again";
    EXPECT_TRUE(WaitUntil([&] {
        return State(again).contains("Normal") &&
               RunTool(FTools.Xwininfo, {QStringLiteral("-id"), again}, FEnv)
                   .contains("IsViewable");
    })) << "step: Form2 shown again after a minimise is not normal and viewable: "
        << State(again).toStdString();
}

} // namespace
