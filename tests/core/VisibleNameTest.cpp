// A name from outside is shown with its control characters made visible, and a name that
// no system call could take is refused rather than cut short.
#include "VisibleName.h"
#include "Exception.h"
#include "FileStream.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(VisibleName, ShowsControlCharactersAsPicturesAndKeepsTheRest)
{
    struct TRow
    {
        QString Name;
        QString Shown;
    };
    const TRow rows[] = {
        {QStringLiteral("/data/比較 a&b <x>.bin"), QStringLiteral("/data/比較 a&b <x>.bin")},
        {QStringLiteral("a\n2026年12月14日 9時0分0秒 比較終了しました。"),
         QStringLiteral("a\u240A2026年12月14日 9時0分0秒 比較終了しました。")},
        {QString(QChar(u'\0')) + QStringLiteral("\x01\t\r\x1B\x1F"),
         QStringLiteral("\u2400\u2401\u2409\u240D\u241B\u241F")},
        {QStringLiteral("del\x7F sp\x20 nbsp\u00A0"), QStringLiteral("del\u2421 sp  nbsp\u00A0")},
        {QStringLiteral("ls\u2028ps\u2029nel\u0085"), QStringLiteral("ls\u2424ps\u00B6nel\u0085")},
        {QString(), QString()},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(VisibleName(row.Name), row.Shown) << row.Shown.toStdString();
    }
}

TEST(VisibleName, AStreamRefusesANameHoldingUPlus0000)
{
    // The part before U+0000 exists: a name cut short there would open it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("a.bin"));
    WriteFile(real, PatternBytes(32));
    const QString name = real + QChar(u'\0') + QStringLiteral(".txt");
    try {
        TFileStream stream(name, fmOpenReadExclusive);
        ADD_FAILURE() << "opened " << real.toStdString();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("ファイル ") + name + QStringLiteral(" は開けません"));
    }
}

} // namespace
