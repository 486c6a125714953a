/*
 * Gives each test fresh forms, files in a folder of its own and readable access to the log and
 * status bar. Tests load bytes through Load, then read the outcome from LogMessages, Panel and
 * RecordedErrors.
 */
#include "FormsFixture.h"

#include "Application.h"
#include "Forms.h"
#include "Memo.h"
#include "QtTestMain.h"
#include "StatusBar.h"
#include "TestFiles.h"

#include <QRegularExpression>

void FormsFixture::SetUp()
{
    RecordedErrors().clear();
    CreateForms();
    Application->SetOnPump(nullptr);
}

void FormsFixture::TearDown()
{
    // Cleared before the forms go, as a hook may use them or locals of the finished test.
    Application->SetOnPump(nullptr);
    DestroyForms();
}

QString FormsFixture::MakeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = FDir.filePath(name);
    WriteFile(path, bytes);
    return path;
}

void FormsFixture::Load(int side, const QByteArray& bytes, const QString& name)
{
    // The number advances only for unnamed files, giving f1.bin, f2.bin and so on.
    const QString path =
        MakeFile(name.isEmpty() ? QStringLiteral("f%1.bin").arg(++FFileNumber) : name, bytes);
    Application->Guard([&] { Form1->FileOpen(path, side); });
}

QStringList FormsFixture::LogMessages() const
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\d+年\\d{1,2}月\\d{1,2}日 \\d{1,2}時\\d{1,2}分\\d{1,2}秒 "));
    QStringList out;
    const TLogStore& log = Form1->Logmemo->Store();
    // Starts at 1, leaving out row 0. Rows "stamp A", "B", "stamp C" become two entries, "A\nB"
    // and "C".
    for (std::int64_t row = 1; row < log.RowCount(); ++row) {
        QString text = log.RowText(row);
        if (text.isEmpty() && row == log.RowCount() - 1) {
            break;
        }
        const auto match = stamp.match(text);
        if (!match.hasMatch() && !out.isEmpty()) {
            // A message that held a line break goes on in the next row.
            out.last() += u'\n' + text;
            continue;
        }
        EXPECT_TRUE(match.hasMatch()) << "no time stamp: " << text.toStdString();
        out.append(text.mid(match.capturedLength()));
    }
    return out;
}

QString FormsFixture::Panel(int i) const
{
    return Form1->StatusBar1->PanelText(i);
}
