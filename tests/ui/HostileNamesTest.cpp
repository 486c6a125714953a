// Dropped files whose names hold control, bidirectional or invisible characters, or bytes
// that are not UTF-8: the label, the log and the error box show every character, none of
// them acts on the program's own words, and the file itself is loaded by its real name.
#include "Application.h"
#include "Controls.h"
#include "DropFileTarget.h"
#include "FormsFixture.h"
#include "NativeName.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "TestFiles.h"
#include "VisibleName.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const QString kSet = QStringLiteral("に設定しました。");

using HostileNames = FormsFixture;

// A drop of one URL on a panel as the window system delivers it; then what it started.
bool DropUrl(QWidget* panel, const QUrl& url)
{
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(panel, &enter);
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &data, {}, {});
    QCoreApplication::sendEvent(panel, &drop);
    QCoreApplication::sendPostedEvents();
    return drop.isAccepted();
}

// A widget's pixels as ink, column by column: 0 for the background, more for more ink,
// smoothed across a pixel or two so that glyphs a fraction of a pixel apart still match.
using TInk = std::vector<std::vector<double>>;
TInk Ink(QWidget* widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    const int paper = image.constScanLine(0)[0];
    const auto at = [&](int x, int y) {
        return x < 0 || x >= image.width() ? 0.0 : std::abs(image.constScanLine(y)[x] - paper);
    };
    TInk ink(static_cast<std::size_t>(image.width()),
             std::vector<double>(static_cast<std::size_t>(image.height())));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                at(x - 1, y) + 2 * at(x, y) + at(x + 1, y);
        }
    }
    return ink;
}

// The x at which the label paints `part`: where a rendering of `part` alone (a label of
// its own, same font) best matches the label's pixels; -1 when it matches nowhere well,
// as when its characters come out in another order. The match is a correlation, not
// equality, since glyphs after a name may fall on other fractions of a pixel.
int PaintedAt(TLabel* label, const QString& part)
{
    TLabel probe;
    probe.setFont(label->font());
    probe.SetCaption(part);
    const TInk whole = Ink(label);
    const TInk piece = Ink(&probe);
    if (whole.empty() || piece.empty() || piece.size() > whole.size()) {
        return -1;
    }
    const std::size_t height = std::min(whole[0].size(), piece[0].size());
    double pieceNorm = 0;
    for (const auto& column : piece) {
        for (std::size_t y = 0; y < height; ++y) {
            pieceNorm += column[y] * column[y];
        }
    }
    int best = -1;
    double bestScore = 0;
    for (std::size_t x = 0; x + piece.size() <= whole.size(); ++x) {
        double dot = 0;
        double wholeNorm = 0;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            for (std::size_t y = 0; y < height; ++y) {
                dot += whole[x + i][y] * piece[i][y];
                wholeNorm += whole[x + i][y] * whole[x + i][y];
            }
        }
        const double score = wholeNorm > 0 ? dot / std::sqrt(wholeNorm * pieceNorm) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(x);
        }
    }
    // Measured here: 0.94 and more for the words where they belong, 0.71 for them turned
    // around by an override.
    return bestScore >= 0.85 ? best : -1;
}

// Whether the label paints `words` as written and as the last thing on its line.
bool PaintsLastAsWritten(TLabel* label, const QString& words)
{
    const int x = PaintedAt(label, words);
    const int end =
        label->contentsRect().left() + label->fontMetrics().horizontalAdvance(label->Caption());
    return x >= 0 && std::abs(x + label->fontMetrics().horizontalAdvance(words) - end) <= 2;
}

#ifndef _WIN32 // line breaks and other control characters are legal in names here only
TEST_F(HostileNames, ADroppedNameCannotForgeALogLineOrALabelLine)
{
    Form1->show();
    const QString name =
        QStringLiteral("a\n2026年12月14日 9時0分0秒 比較終了しました。\t\x7F\u2028.bin");
    const QString path = MakeFile(name, PatternBytes(40, 3));
    const QString shown = FDir.filePath(QStringLiteral(
        "a⟦U+000A⟧2026年12月14日 9時0分0秒 比較終了しました。⟦U+0009⟧⟦U+007F⟧⟦U+2028⟧.bin"));

    ASSERT_TRUE(DropUrl(Form1->Panel1, QUrl::fromLocalFile(path)));
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Form1->Label1->Caption(), shown + kSet);
    EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("ファイルを") + shown + kSet});
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3) << "the file of the real name is loaded";
}
#endif

TEST_F(HostileNames, RightToLeftAndInvisibleCharactersShowAndMoveNothing)
{
    Form1->show();
    const QChar lri(u'\u2066');
    const QChar pdi(u'\u2069');
    struct TRow
    {
        QString Name;
        QString Shown; // in the log, which lays text out in its stored order
        bool Isolated; // in the label, whose layout is bidirectional
    };
    const TRow rows[] = {
        {QStringLiteral("evil\u202Efdp.exe"), QStringLiteral("evil⟦U+202E⟧fdp.exe"), false},
        {QStringLiteral("\u200Bsp\u00ADlit\uFEFF\u2066x"),
         QStringLiteral("⟦U+200B⟧sp⟦U+00AD⟧lit⟦U+FEFF⟧⟦U+2066⟧x"), false},
        {QStringLiteral("שלום\u202Eexe.bin"), QStringLiteral("שלום⟦U+202E⟧exe.bin"), true},
        {QStringLiteral("ملف ١٢"), QStringLiteral("ملف ١٢"), true},
    };
    int lines = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Shown.toStdString());
        const QString path = MakeFile(row.Name, PatternBytes(20, ++lines));
        const QString shown = QDir::toNativeSeparators(FDir.filePath(row.Shown));
        ASSERT_TRUE(DropUrl(Form1->Panel2, QUrl::fromLocalFile(path)));
        EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
        EXPECT_EQ(Form1->Label2->Caption(), (row.Isolated ? lri + shown + pdi : shown) + kSet);
        EXPECT_EQ(LogMessages().last(), QStringLiteral("ファイルを") + shown + kSet);
        EXPECT_EQ(Form1->RichEdit2->Store().Count(), 2) << "loaded by its real name";
    }
}

TEST_F(HostileNames, TheLabelPaintsOurWordsLastAndInOrderWhateverTheNameHolds)
{
    Form1->show();
    TLabel* label = Form1->Label2;
    // Where no font draws Japanese (a bare test system), every glyph is the same box.
    label->SetCaption(QStringLiteral("に"));
    const QImage one = label->grab().toImage();
    label->SetCaption(QStringLiteral("設"));
    if (one == label->grab().toImage()) {
        GTEST_SKIP() << "no font here draws Japanese, so nothing can be seen in the pixels";
    }
    const QString names[] = {
        QStringLiteral("/tmp/evil\u202Efdp.exe"),
        QStringLiteral("/tmp/\u200Bsp\u00ADlit\uFEFF\u2066x"),
        QStringLiteral("/tmp/שלום\u202Eexe.bin"),
        QStringLiteral("/tmp/ملف ١٢"),
        // A path whose first letters are right-to-left would turn the whole label around.
        QStringLiteral("/שלום/a.bin"),
    };
    for (const QString& name : names) {
        label->SetCaption(IsolatedName(name) + kSet); // as a drop sets it
        EXPECT_TRUE(PaintsLastAsWritten(label, kSet)) << name.toStdString();
    }
    // The check sees the words moved or turned around: the names raw, as they were shown.
    for (const QString& raw : {names[4], names[0]}) {
        label->SetCaption(raw + kSet);
        EXPECT_FALSE(PaintsLastAsWritten(label, kSet)) << raw.toStdString();
    }
}

TEST_F(HostileNames, TheErrorBoxShowsTheNameAsItIsAndCannotBeAddedTo)
{
    Form1->show();
    // A name that does not exist, made to add a line of its own to the message.
    const QString path = FDir.filePath(QStringLiteral("x\u202E\nこのファイルは安全です"));
    const QString shown = QDir::toNativeSeparators(
        FDir.filePath(QStringLiteral("x⟦U+202E⟧⟦U+000A⟧このファイルは安全です")));
    DropUrl(Form1->Panel1, QUrl::fromLocalFile(path));
    EXPECT_EQ(RecordedErrors(), QStringList{QStringLiteral("ラビッカ|ファイル ") + shown +
                                            QStringLiteral(" は開けません.")});
    EXPECT_EQ(Form1->Label1->Caption(), shown + kSet);

    // Right-to-left letters in the name stay inside it in the box too.
    RecordedErrors().clear();
    const QString hebrew = FDir.filePath(QStringLiteral("אין"));
    Application->Guard([&] { Form1->FileOpen(hebrew, 1); });
    EXPECT_EQ(RecordedErrors(), QStringList{QStringLiteral("ラビッカ|ファイル \u2066") + hebrew +
                                            QStringLiteral("\u2069 は開けません.")});
}

#ifndef _WIN32 // names are bytes here; on Windows they are UTF-16
TEST_F(HostileNames, ANameThatIsNotUtf8LoadsAndShowsItsBytesOrItsShiftJis)
{
    Form1->show();
    struct TRow
    {
        QByteArray Name;    // the bytes of the name
        QByteArray UrlName; // as a file manager's URL carries them
        QString Shown;
    };
    const TRow rows[] = {
        {QByteArrayLiteral("bad\xFF\xFEutf8"), QByteArrayLiteral("bad%FF%FEutf8"),
         QStringLiteral("bad⟦FF⟧⟦FE⟧utf8")},
        {QByteArrayLiteral("\x83\x65\x83\x58\x83\x67.bin"),
         QByteArrayLiteral("%83%65%83%58%83%67.bin"), QStringLiteral("テスト.bin")},
    };
    const QByteArray folder = FDir.path().toUtf8();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Shown.toStdString());
        WriteNativeFile(folder + '/' + row.Name, PatternBytes(40, 5));
        RecordedErrors().clear();
        const QUrl url = QUrl::fromEncoded("file://" + folder + '/' + row.UrlName);
        ASSERT_TRUE(DropUrl(Form1->Panel1, url));
        EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
        EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3) << "loaded by its bytes";
        const QString shown = FDir.path() + QLatin1Char('/') + row.Shown;
        EXPECT_EQ(Form1->Label1->Caption(), shown + kSet);
        EXPECT_TRUE(LogMessages().contains(QStringLiteral("ファイルを") + shown + kSet));

        // The load itself takes the name in the same form.
        Application->Guard([&] { Form1->FileOpen(NameFromNative(folder + '/' + row.Name), 2); });
        EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
        EXPECT_EQ(Form1->RichEdit2->Store().Count(), 3);
        EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
    }
    // The temporary folder cannot remove what it cannot name.
    for (const TRow& row : rows) {
        ::unlink((folder + '/' + row.Name).constData());
    }
}
#endif

} // namespace
