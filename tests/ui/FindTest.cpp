// The window 検索 through the real windows: Ctrl+F opens it, a pattern typed in any of its
// forms is found in the chosen panes' files and selected, F3 and Shift+F3 go on from the
// caret and round the ends with F6's notices, nothing found says so, a stop ends a
// search, and the window moves off a match it covers, whose selection shows beside it.
#include "Application.h"
#include "ContextMenu.h"
#include "DiffNavigator.h"
#include "FindForm.h"
#include "Memo.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "ShownForms.h"
#include "TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <functional>

namespace {

TFindForm* Window()
{
    return Form1->FindWindow();
}

// Runs the event loop until the search under way has ended, 30 s at most.
bool Ended()
{
    QDeadlineTimer deadline(30000);
    while (Window()->Busy() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return !Window()->Busy();
}

// The selection of a pane as (first address, last address) of its cells.
std::pair<std::int64_t, std::int64_t> Selected(const TRichEdit* pane)
{
    const TTextPos a = std::min(pane->AnchorPos(), pane->CaretPos());
    const TTextPos b = std::max(pane->AnchorPos(), pane->CaretPos());
    return {a.Row * 16 + a.Column / 3, b.Row * 16 + b.Column / 3};
}

void Ask(const QString& text, int kind, int where)
{
    Window()->Pattern->setText(text);
    Window()->Kind->setCurrentIndex(kind);
    Window()->Where->setCurrentIndex(where);
}

using Find = ShownForms;
// Files of megabytes load much faster into windows that are not on the screen.
using FindInLargeFiles = FormsFixture;

TEST_F(Find, KeysFindTheNextAndThePreviousMatchAndGoRoundTheEnds)
{
    // "4D 5A 90" at 14 (across the end of line 0), at 100 and at 500 of the right file.
    QByteArray right = PatternBytes(600, 7);
    right.replace(14, 3, QByteArrayLiteral("\x4D\x5A\x90"));
    right.replace(100, 3, QByteArrayLiteral("\x4D\x5A\x90"));
    right.replace(500, 3, QByteArrayLiteral("\x4D\x5A\x90"));
    QByteArray left = right;
    left.replace(100, 3, QByteArrayLiteral("\x00\x00\x00"));
    Load(1, left);
    Load(2, right);
    TRichEdit* r = Form1->RichEdit2;
    r->SetSelection({2, 0}, {2, 0}); // address 32
    QTest::keyClick(r, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->accessibleName(), QStringLiteral("検索"));
    Ask(QStringLiteral("4d5a 90"), 0, 1); // the right file
    QTest::keyClick(Window()->Pattern, Qt::Key_Return);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Selected(r), (std::pair<std::int64_t, std::int64_t>{100, 102}));
    EXPECT_TRUE(Window()->LastNotice().isEmpty());
    EXPECT_TRUE(r->TopRow() <= 6 && 6 < r->TopRow() + 20) << "in view";

    const struct
    {
        Qt::KeyboardModifiers Mods;
        std::int64_t First;
        const char* Notice;
    } steps[] = {
        {{}, 500, ""},
        {{}, 14, "先頭に戻りました"},
        {{}, 100, ""},
        {Qt::ShiftModifier, 14, ""},
        {Qt::ShiftModifier, 500, "末尾に戻りました"},
    };
    for (const auto& s : steps) {
        QTest::keyClick(r, Qt::Key_F3, s.Mods);
        ASSERT_TRUE(Ended());
        EXPECT_EQ(Selected(r), (std::pair<std::int64_t, std::int64_t>{s.First, s.First + 2}))
            << "to " << s.First;
        EXPECT_EQ(Window()->LastNotice(), QString::fromUtf8(s.Notice)) << "to " << s.First;
    }

    // Nothing of it: said, and the selection stays.
    Ask(QStringLiteral("4D 5A 91"), 0, 2);
    Window()->FindClick();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Window()->LastNotice(), QStringLiteral("見つかりませんでした"));
    EXPECT_EQ(Window()->Status->Caption(), QStringLiteral("見つかりませんでした"));
    EXPECT_EQ(Selected(r), (std::pair<std::int64_t, std::int64_t>{500, 502}));
    // Not hexadecimal bytes: said, and nothing runs.
    Ask(QStringLiteral("4D 5"), 0, 2);
    Window()->FindClick();
    EXPECT_FALSE(Window()->Busy());
    EXPECT_EQ(Window()->Status->Caption(),
              QStringLiteral("16 進数のバイトを入力してください（例: 4D 5A 90）。"));
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
}

TEST_F(FindInLargeFiles, TextInEachFormIsFoundInTheFileThatHoldsItAcrossBlockEdges)
{
    const TNormalSteps steps;
    // Three blocks and a little of zeros; each text across a block's edge in one file.
    constexpr int kBlock = 1 << 20;
    QByteArray left(3 * kBlock + 40, '\0');
    QByteArray right = left;
    const QByteArray sjis = QByteArrayLiteral("\x82\xA0\x82\xA2"); // あい
    const QByteArray utf16 = QByteArray("Q\0R\0", 4);
    left.replace(kBlock - 2, sjis.size(), sjis);
    right.replace(2 * kBlock - 1, utf16.size(), utf16);
    right.replace(3 * kBlock + 1, 4, QByteArrayLiteral("MZ\x90\x00"));
    Load(1, left);
    Load(2, right);
    Form1->RichEdit2->SetSelection({0, 0}, {0, 0});
    QTest::keyClick(Form1->RichEdit2, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(Window(), nullptr);
    const struct
    {
        const char* Text;
        int Kind;
        const TRichEdit* Pane;
        std::int64_t First;
        std::int64_t Length;
    } cases[] = {
        {"あい", 3, Form1->RichEdit1, kBlock - 2, 4},
        {"QR", 4, Form1->RichEdit2, 2 * kBlock - 1, 4},
        {"MZ", 1, Form1->RichEdit2, 3 * kBlock + 1, 2},
        {"4D5A9000", 0, Form1->RichEdit2, 3 * kBlock + 1, 4},
    };
    for (const auto& c : cases) {
        // From the top each time, in both files.
        Form1->RichEdit1->SetSelection({0, 0}, {0, 0});
        Form1->RichEdit2->SetSelection({0, 0}, {0, 0});
        Ask(QString::fromUtf8(c.Text), c.Kind, 2);
        Window()->FindClick();
        ASSERT_TRUE(Ended()) << c.Text;
        EXPECT_EQ(Selected(c.Pane),
                  (std::pair<std::int64_t, std::int64_t>{c.First, c.First + c.Length - 1}))
            << c.Text;
        EXPECT_TRUE(Window()->LastNotice().isEmpty()) << c.Text;
    }
    // Only the left file: the UTF-16 text is not there.
    Ask(QStringLiteral("QR"), 4, 0);
    Window()->FindClick();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Window()->LastNotice(), QStringLiteral("見つかりませんでした"));

    // A stop ends the search at once, and says so.
    Ask(QStringLiteral("01 02 03"), 0, 2);
    Window()->FindClick();
    ASSERT_TRUE(Window()->Busy()) << "the search runs on its own thread";
    Window()->StopClick();
    EXPECT_FALSE(Window()->Busy());
    EXPECT_EQ(Window()->Status->Caption(), QStringLiteral("検索を中止しました。"));
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
}

// The screen rectangle of a pane's selected cells (on one line, or the lines' whole
// width when it goes round a line's end).
QRect SelectedOnScreen(const TRichEdit* pane)
{
    const TTextPos a = std::min(pane->AnchorPos(), pane->CaretPos());
    const TTextPos b = std::max(pane->AnchorPos(), pane->CaretPos());
    QRect r = pane->PosRect(a).united(pane->PosRect(b));
    if (a.Row != b.Row) {
        r.setLeft(0);
        r.setRight(pane->viewport()->width() - 1);
    }
    return {pane->viewport()->mapToGlobal(r.topLeft()), r.size()};
}

TEST_F(Find, TheWindowMovesOffTheMatchWhichShowsSelectedAndStaysOnTheScreen)
{
    const TNormalSteps steps;
    QByteArray left = PatternBytes(64 << 10, 3);
    QByteArray right = left;
    left.replace(30000, 3, QByteArrayLiteral("\xA1\xB2\xC3"));
    right.replace(40014, 3, QByteArrayLiteral("\xA1\xB2\xC3")); // round a line's end
    Load(1, left);
    Load(2, right);
    Form1->RichEdit1->SetSelection({0, 0}, {0, 0});
    Form1->RichEdit2->SetSelection({0, 0}, {0, 0});
    QTest::keyClick(Form1->RichEdit1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    Ask(QStringLiteral("A1 B2 C3"), 0, 2);
    const QRect room = Window()->screen()->availableGeometry();
    for (const TRichEdit* pane : {Form1->RichEdit1, Form1->RichEdit2}) {
        // Over the middle of the pane, where a match found is shown.
        const QPoint middle = pane->viewport()->mapToGlobal(pane->viewport()->rect().center());
        Window()->move(middle - QPoint(Window()->width() / 2, Window()->height() / 2));
        Window()->FindClick();
        ASSERT_TRUE(Ended());
        const QRect match = SelectedOnScreen(pane);
        ASSERT_FALSE(match.isEmpty()) << "the match is in view";
        EXPECT_FALSE(Window()->frameGeometry().intersects(match))
            << (pane == Form1->RichEdit1 ? "left" : "right");
        EXPECT_TRUE(room.contains(Window()->frameGeometry()))
            << (pane == Form1->RichEdit1 ? "left" : "right");
        // Its selection shows while the keyboard is in the window 検索.
        Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == Window(); }, 30000));
        const TTextPos first = std::min(pane->AnchorPos(), pane->CaretPos());
        const QPoint corner = pane->PosRect(first).topLeft() + QPoint(1, 1);
        EXPECT_NE(pane->viewport()->grab().toImage().pixelColor(corner),
                  pane->palette().color(QPalette::Base))
            << (pane == Form1->RichEdit1 ? "left" : "right");
    }
    // A match that the window does not cover leaves it where it is: the right file's
    // match again, round the end.
    const QPoint before = Window()->pos();
    Ask(QStringLiteral("A1 B2 C3"), 0, 1);
    Window()->FindClick();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Selected(Form1->RichEdit2), (std::pair<std::int64_t, std::int64_t>{40014, 40016}));
    EXPECT_EQ(Window()->pos(), before);
}

TEST_F(Find, ThePanesAndTheLogOfferItInTheirMenus)
{
    Load(1, PatternBytes(100, 1));
    Load(2, PatternBytes(100, 1));
    for (TTextView* view :
         {static_cast<TTextView*>(Form1->RichEdit1), static_cast<TTextView*>(Form1->Logmemo)}) {
        TContextMenu* menu = Form1->Navigator()->BuildMenu(view);
        QStringList texts;
        for (QAction* a : menu->actions()) {
            texts << a->text() + u' ' + a->shortcut().toString();
        }
        delete menu;
        for (const char* entry :
             {"検索(&F)... Ctrl+F", "次を検索(&X) F3", "前を検索(&V) Shift+F3"}) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(entry))) << entry;
        }
    }
    // F3 before any pattern opens the window to type one.
    QTest::keyClick(Form1->Logmemo, Qt::Key_F3);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
}

} // namespace
