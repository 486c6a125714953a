// The panes read their files where they lie: one file may be shown on both sides, and a
// file changed after its load is said in the log and in a box that offers to load it again.
#include "Application.h"
#include "DumpFormat.h"
#include "FormsFixture.h"
#include "NamedCase.h"
#include "QtTestMain.h"
#include "QuestionBox.h"
#include "RichEdit.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <functional>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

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

#ifndef _WIN32
// Other bytes of the same size over the whole file, and then its modification time put
// back as it was, to the nanosecond: the size, the time and the identity all read as
// before.
void RewriteWithItsTimePutBack(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    ASSERT_EQ(::stat(native.constData(), &before), 0);
    WriteInPlace(path, 0, PatternBytes(before.st_size, 2));
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
}
#endif

struct TChange : TNamedCase
{
    std::function<void(const QString& path)> Make;
    std::int64_t Line; // a dump line whose bytes the change replaced
};

class FileChanges : public FormsFixture, public testing::WithParamInterface<TChange>
{
};

TEST_P(FileChanges, AreLoggedAskedAndShownAsMarks)
{
    const QByteArray bytes = PatternBytes(3000, 1);
    const QString path = MakeFile(QStringLiteral("changes.bin"), bytes);
    Application->Guard([&] { Form1->FileOpen(path, 1); });
    Load(2, bytes);
    RecordedQuestions().clear();
    GetParam().Make(path);

    ASSERT_TRUE(WaitForQuestion()) << "no question within 30 s";
    EXPECT_EQ(RecordedQuestions(),
              QStringList{QStringLiteral("ラビッカ|ファイル ") + path +
                          QStringLiteral(" は読み込んだ後で変更されました。読み込み直しますか？")});
    EXPECT_EQ(LogMessages().last(),
              QStringLiteral("ファイル") + path + QStringLiteral("は読み込んだ後で変更されました。"));
    EXPECT_EQ(Form1->RichEdit1->Store().Line(GetParam().Line), UnreadableDumpText())
        << "never the new bytes as if they were those loaded";
}

std::vector<TChange> Changes()
{
    std::vector<TChange> changes = {
        {{"WrittenInPlace"}, [](const QString& path) { WriteInPlace(path, 100, "changed"); }, 6},
    };
#ifndef _WIN32
    // Windows's watch of a file wakes the window only when the file's modification time
    // differs from the one it saw last, so there it may never look at all.
    changes.push_back({{"RewrittenWithItsTimePutBack"}, RewriteWithItsTimePutBack, 0});
#endif
    return changes;
}

INSTANTIATE_TEST_SUITE_P(Files, FileChanges, testing::ValuesIn(Changes()), TParamName());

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
