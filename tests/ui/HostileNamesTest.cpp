// A dropped file whose name holds control characters: the label and the log show them as
// visible symbols, so the name cannot forge a log entry, and the file itself is loaded.
#include "Application.h"
#include "DropFileTarget.h"
#include "FormsFixture.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

using HostileNames = FormsFixture;

#ifndef _WIN32 // line breaks and other control characters are legal in names here only
TEST_F(HostileNames, ADroppedNameCannotForgeALogLineOrALabelLine)
{
    Form1->show();
    const QString name =
        QStringLiteral("a\n2026年12月14日 9時0分0秒 比較終了しました。\t\x7F\u2028.bin");
    const QString path = MakeFile(name, PatternBytes(40, 3));
    const QString shown = FDir.filePath(
        QStringLiteral("a\u240A2026年12月14日 9時0分0秒 比較終了しました。\u2409\u2421\u2424.bin"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Form1->Panel1, &enter);
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &data, {}, {});
    QCoreApplication::sendEvent(Form1->Panel1, &drop);

    ASSERT_TRUE(drop.isAccepted());
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Form1->Label1->Caption(), shown + QStringLiteral("に設定しました。"));
    EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("ファイルを") + shown +
                                         QStringLiteral("に設定しました。")});
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3) << "the file of the real name is loaded";
}
#endif

} // namespace
