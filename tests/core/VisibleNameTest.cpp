// A name from outside is shown with every character visible and none acting on the text
// around it; a name that is not UTF-8 shows its bytes or its Shift_JIS; a name that no
// system call could take is refused rather than cut short.
#include "VisibleName.h"
#include "Exception.h"
#include "FileStream.h"
#include "NativeName.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QChar kLri(u'\u2066');
const QChar kPdi(u'\u2069');

struct TRow
{
    QString Name;
    QString Shown;
};

TEST(VisibleName, ShowsEveryCharacterAndLetsNoneAct)
{
    const TRow rows[] = {
        {QStringLiteral("/data/比較 a&b <x>.bin"), QStringLiteral("/data/比較 a&b <x>.bin")},
        {QStringLiteral("a\n2026年12月14日 9時0分0秒 比較終了しました。"),
         QStringLiteral("a⟦U+000A⟧2026年12月14日 9時0分0秒 比較終了しました。")},
        {QString(QChar(u'\0')) + QStringLiteral("\x01\t\r\x1B\x1F"),
         QStringLiteral("⟦U+0000⟧⟦U+0001⟧⟦U+0009⟧⟦U+000D⟧⟦U+001B⟧⟦U+001F⟧")},
        {QStringLiteral("del\x7F sp\x20 nbsp\u00A0"), QStringLiteral("del⟦U+007F⟧ sp  nbsp\u00A0")},
        // Separators and C1 controls: marks that no ordinary name holds.
        {QStringLiteral("ls\u2028ps\u2029nel\u0085csi\u009B"),
         QStringLiteral("ls⟦U+2028⟧ps⟦U+2029⟧nel⟦U+0085⟧csi⟦U+009B⟧")},
        // Every bidirectional control.
        {QStringLiteral("evil\u202Efdp.exe"), QStringLiteral("evil⟦U+202E⟧fdp.exe")},
        {QStringLiteral("\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C"),
         QStringLiteral("⟦U+202A⟧⟦U+202B⟧⟦U+202C⟧⟦U+202D⟧⟦U+2066⟧⟦U+2067⟧⟦U+2068⟧⟦U+2069⟧"
                        "⟦U+200E⟧⟦U+200F⟧⟦U+061C⟧")},
        // Zero-width, invisible and other default-ignorable characters, on both planes.
        {QStringLiteral("a\u200Bb\u200Cc\u200Dd\u2060e\uFEFFf\u00ADg\u034Fh\uFE0Fi\u3164j"),
         QStringLiteral("a⟦U+200B⟧b⟦U+200C⟧c⟦U+200D⟧d⟦U+2060⟧e⟦U+FEFF⟧f⟦U+00AD⟧g⟦U+034F⟧"
                        "h⟦U+FE0F⟧i⟦U+3164⟧j")},
        {QStringLiteral("tag\U000E0041\U000E007F."), QStringLiteral("tag⟦U+E0041⟧⟦U+E007F⟧.")},
        // A name that spells a mark shows as something else than the mark.
        {QStringLiteral("⟦U+202E⟧.txt"), QStringLiteral("⟦U+27E6⟧U+202E⟧.txt")},
        {QStringLiteral("lone") + QChar(u'\xD800') + QStringLiteral("x"),
         QStringLiteral("lone⟦U+D800⟧x")},
        // What is seen as itself stays: right-to-left letters, emoji, CJK.
        {QStringLiteral("שלום 😀 ثبت 全角"), QStringLiteral("שלום 😀 ثبت 全角")},
        {QString(), QString()},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(VisibleName(row.Name), row.Shown) << row.Shown.toStdString();
    }
}

TEST(VisibleName, IsolatesTheNamesThatCouldMoveTheTextAroundThem)
{
    const TRow rows[] = {
        {QStringLiteral("/tmp/a b.bin"), QStringLiteral("/tmp/a b.bin")},
        // Made visible, the override moves nothing any more.
        {QStringLiteral("/tmp/evil\u202Efdp.exe"), QStringLiteral("/tmp/evil⟦U+202E⟧fdp.exe")},
        {QStringLiteral("/tmp/שלום.bin"), kLri + QStringLiteral("/tmp/שלום.bin") + kPdi},
        {QStringLiteral("/tmp/\u0661\u0662"), kLri + QStringLiteral("/tmp/\u0661\u0662") + kPdi},
        {QStringLiteral("/tmp/\u202Eא\n"), kLri + QStringLiteral("/tmp/⟦U+202E⟧א⟦U+000A⟧") + kPdi},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(IsolatedName(row.Name), row.Shown) << row.Shown.toStdString();
    }
}

TEST(VisibleName, AMessageShowsItsNameAsANameAndTheRestWithoutControls)
{
    const QString pattern = QStringLiteral("ファイル %s は開けません");
    const QString name = QStringLiteral("/tmp/א\u202E\nこのファイルは安全です");
    const EFOpenError error(pattern, name);
    EXPECT_EQ(error.Message(), QStringLiteral("ファイル ") + name + QStringLiteral(" は開けません"))
        << "the message itself keeps the name as it is";
    EXPECT_EQ(error.ShownMessage(),
              QStringLiteral("ファイル ") + kLri +
                  QStringLiteral("/tmp/א⟦U+202E⟧⟦U+000A⟧このファイルは安全です") + kPdi +
                  QStringLiteral(" は開けません"));
    EXPECT_EQ(Exception(QStringLiteral("a\nb\u202Ec")).ShownMessage(),
              QStringLiteral("a⟦U+000A⟧b⟦U+202E⟧c"));
    EXPECT_EQ(
        Exception(QStringLiteral("プロパティ TProgressBar の範囲を超えています")).ShownMessage(),
        QStringLiteral("プロパティ TProgressBar の範囲を超えています"));
}

#ifndef _WIN32 // names are bytes here only
TEST(VisibleName, ANameThatIsNotUtf8ShowsItsShiftJisOrItsBytes)
{
    struct TBytesRow
    {
        QByteArray Bytes;
        QString Shown;
    };
    const TBytesRow rows[] = {
        {QByteArrayLiteral("bad\xFF\xFEutf8"), QStringLiteral("bad⟦FF⟧⟦FE⟧utf8")},
        // テスト.txt as written on Japanese Windows.
        {QByteArrayLiteral("/tmp/\x83\x65\x83\x58\x83\x67.txt"), QStringLiteral("/tmp/テスト.txt")},
        // Each part on its own: UTF-8 stays UTF-8, Shift_JIS is decoded, the rest escaped.
        {QByteArrayLiteral("/日本/\x83\x65\x01/x\x83/\xA0"),
         QStringLiteral("/日本/テ⟦U+0001⟧/x⟦83⟧/⟦A0⟧")},
        {QByteArrayLiteral("/\xE6\x97\xA5"), QStringLiteral("/日")}, // UTF-8, also Shift_JIS
    };
    for (const TBytesRow& row : rows) {
        EXPECT_EQ(VisibleName(NameFromNative(row.Bytes)), row.Shown) << row.Shown.toStdString();
    }
}
#endif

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
        EXPECT_EQ(e.ShownMessage(), QStringLiteral("ファイル ") + VisibleName(name) +
                                        QStringLiteral(" は開けません"));
    }
}

} // namespace
