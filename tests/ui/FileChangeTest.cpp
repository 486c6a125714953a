// The panes read their files where they lie: one file may be shown on both sides, and a
// file changed after its load is said in the log and in a box that offers to load it again.
#include "Application.h"
#include "DumpFormat.h"
#include "FormsFixture.h"
#include "QtTestMain.h"
#include "QuestionBox.h"
#include "RichEdit.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

namespace {

using FileChange = FormsFixture;

TEST_F(FileChange, OneFileOnBothSidesLoadsAndAgrees)
{
    const QString path = MakeFile(QStringLiteral("same.bin"), PatternBytes(1000, 1));
    Application->Guard([&] {
        Form1->FileOpen(path, 1);
        Form1->FileOpen(path, 2);
    });
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
}

// A shown file is open to others, who may change it.
// Runs the event loop until the question box is asked, 30 s at most.
bool WaitForQuestion()
{
    QDeadlineTimer deadline(30000);
    while (RecordedQuestions().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return !RecordedQuestions().isEmpty();
}

void WriteInPlace(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(FileChange, WrittenAfterItsLoadIsLoggedAskedAndShownAsMarks)
{
    const QByteArray bytes = PatternBytes(3000, 1);
    const QString path = MakeFile(QStringLiteral("changes.bin"), bytes);
    Application->Guard([&] { Form1->FileOpen(path, 1); });
    Load(2, bytes);
    RecordedQuestions().clear();
    WriteInPlace(path, 100, "changed");

    ASSERT_TRUE(WaitForQuestion()) << "no question within 30 s";
    EXPECT_EQ(RecordedQuestions(),
              QStringList{QStringLiteral("ラビッカ|ファイル ") + path +
                          QStringLiteral(" は読み込んだ後で変更されました。読み込み直しますか？")});
    EXPECT_EQ(LogMessages().last(),
              QStringLiteral("ファイル") + path + QStringLiteral("は読み込んだ後で変更されました。"));
    EXPECT_EQ(Form1->RichEdit1->Store().Line(6), UnreadableDumpText())
        << "never the new bytes as if they were those loaded";
}

TEST_F(FileChange, AnsweringYesLoadsTheFileAgainAndCompares)
{
    const QByteArray bytes = PatternBytes(3000, 1);
    const QString path = MakeFile(QStringLiteral("changes.bin"), bytes);
    Load(1, bytes);
    Application->Guard([&] { Form1->FileOpen(path, 2); });
    const TQuestionBox previous = SetQuestionBox([](const QString& caption, const QString& text) {
        RecordedQuestions().append(caption + u'|' + text);
        return true;
    });
    RecordedQuestions().clear();
    WriteInPlace(path, 2990, "0123456789");
    const bool asked = WaitForQuestion();
    SetQuestionBox(previous);
    ASSERT_TRUE(asked);
    EXPECT_EQ(LogMessages().last(), QStringLiteral("比較終了しました。"));
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。"));
    EXPECT_EQ(Form1->RichEdit2->Store().Line(187).left(6), QStringLiteral("32 33 ")) << "the new bytes";
}

} // namespace
