// The window データの解釈 through the real windows: Ctrl+I and the panes' menus open it, it
// follows the caret of either pane as keys and clicks move it, marks what differs, and
// says why a value is missing (no file, the file's end, an edited line).
#include "DataValuesForm.h"
#include "ContextMenu.h"
#include "DiffNavigator.h"
#include "Memo.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "ShownForms.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

// Byte i is i, 40 bytes: two full lines and a short one of 8.
QByteArray Counting()
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i) {
        bytes.append(static_cast<char>(i));
    }
    return bytes;
}

class DataValuesWindow : public ShownForms
{
protected:
    static TDataValuesForm* Window() { return Form1->DataValues(); }

    static int RowOf(const char* type)
    {
        const std::vector<QString> types = ValueTypes();
        const auto at = std::find(types.begin(), types.end(), QString::fromUtf8(type));
        EXPECT_NE(at, types.end()) << type;
        return static_cast<int>(at - types.begin());
    }

    // The row's three cells as the table shows them, "|"-separated.
    static QString Shown(const char* type)
    {
        const int row = RowOf(type);
        const QTableWidget* table = Window()->Table;
        return table->item(row, 0)->text() + u'|' + table->item(row, 1)->text() + u'|' +
               table->item(row, 2)->text();
    }

    // Runs the event loop until `done()`, 30 s at most.
    static bool Soon(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    static bool Shows(const char* type, const QString& expected)
    {
        return Soon([&] { return Shown(type) == expected; });
    }
    static bool Says(const QString& address)
    {
        return Soon([&] { return Window()->Address->Caption() == address; });
    }
};

TEST_F(DataValuesWindow, FollowsTheCaretOfEitherPaneAndMarksWhatDiffers)
{
    const QByteArray left = Counting();
    QByteArray right = left;
    right[17] = '\x7F';
    Load(1, left);
    TRichEdit* l = Form1->RichEdit1;
    TRichEdit* r = Form1->RichEdit2;
    l->setFocus();
    l->SetSelection({1, 0}, {1, 0});
    QTest::keyClick(l, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->parentWidget(), Form1) << "owned by the main window";
    EXPECT_TRUE(Window()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(Window()->accessibleName(), QStringLiteral("データの解釈"));
    EXPECT_FALSE(Window()->Table->accessibleName().isEmpty());
    // The right pane holds no file yet: its side says nothing.
    EXPECT_TRUE(Shows("uint8", QStringLiteral("uint8|16|—"))) << Shown("uint8").toStdString();

    // The load of the right side shows in the window without a word to it.
    Load(2, right);
    r->setFocus();
    r->SetSelection({1, 0}, {1, 0});
    EXPECT_TRUE(Shows("uint8", QStringLiteral("uint8|16|16"))) << Shown("uint8").toStdString();
    EXPECT_TRUE(Shows("int16 LE", QStringLiteral("≠ int16 LE|4368|32528")))
        << Shown("int16 LE").toStdString();
    EXPECT_TRUE(Says(QStringLiteral("アドレス 0x000010 (16)　右のキャレット")))
        << Window()->Address->Caption().toStdString();

    // Three characters right is the next cell: its byte is the one that differs.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(r, Qt::Key_Right);
    }
    EXPECT_TRUE(Shows("uint8", QStringLiteral("≠ uint8|17|127"))) << Shown("uint8").toStdString();
    EXPECT_TRUE(Shows("2 進数", QStringLiteral("≠ 2 進数|00010001|01111111")));
    const int row = RowOf("uint8");
    const QTableWidgetItem* cell = Window()->Table->item(row, 2);
    EXPECT_NE(cell->background(), QBrush()) << "a colour besides the mark";

    // Said whole by a screen reader, whichever cell it is on.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Window()->Table);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    for (int column = 0; column < 3; ++column) {
        QAccessibleInterface* c = table->tableInterface()->cellAt(RowOf("int32 LE"), column);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text(QAccessible::Name),
                  QStringLiteral("int32 LE 左 336794129 右 336794239（相違）"));
    }

    // Down a line: the short last line, where the longer values do not fit.
    QTest::keyClick(r, Qt::Key_Down);
    EXPECT_TRUE(Shows("uint8", QStringLiteral("uint8|33|33")));
    EXPECT_TRUE(Shows("int64 LE", QStringLiteral("int64 LE|足りません|足りません")));
    EXPECT_TRUE(Shows("int32 BE", QStringLiteral("int32 BE|555885348|555885348")));
    EXPECT_EQ(Window()->Table->item(row, 2)->background(), QBrush())
        << "a row that reads alike on both sides is not coloured";

    // The left pane's caret, once the user is there.
    l->setFocus();
    l->SetSelection({0, 21}, {0, 21});
    EXPECT_TRUE(Shows("uint8", QStringLiteral("uint8|7|7")));
    EXPECT_TRUE(Says(QStringLiteral("アドレス 0x000007 (7)　左のキャレット")))
        << Window()->Address->Caption().toStdString();

    // An edit turns the line into text: that side has no bytes there any more.
    l->SetSelection({0, 0}, {0, 0});
    QTest::keyClicks(l, QStringLiteral("Z"));
    EXPECT_TRUE(Shows("uint8", QStringLiteral("≠ uint8|編集済み|0")))
        << Shown("uint8").toStdString();
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
}

TEST_F(DataValuesWindow, ThePanesMenusOpenItAndTheLogsDoesNot)
{
    Load(1, Counting());
    Load(2, Counting());
    const auto entries = [](TTextView* view) {
        QStringList texts;
        TContextMenu* menu = Form1->Navigator()->BuildMenu(view);
        for (QAction* a : menu->actions()) {
            texts << a->text();
        }
        delete menu;
        return texts;
    };
    EXPECT_FALSE(entries(Form1->Logmemo).contains(QStringLiteral("データの解釈(&I)...")));
    EXPECT_TRUE(entries(Form1->RichEdit2).contains(QStringLiteral("データの解釈(&I)...")));

    Form1->RichEdit1->SetSelection({2, 6}, {2, 6});
    TContextMenu* menu = Form1->Navigator()->BuildMenu(Form1->RichEdit1);
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("データの解釈(&I)...")) {
            a->trigger();
        }
    }
    delete menu;
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Shows("int8", QStringLiteral("int8|34|34")));
    EXPECT_TRUE(Shows("UTF-8", QStringLiteral("UTF-8|\" U+0022|\" U+0022")));

    // Escape closes it; Ctrl+I in either pane brings it back.
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());
    QTest::keyClick(Form1->RichEdit1, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(Window()->isVisible());
}

TEST_F(DataValuesWindow, OverTheMainWindowItOpensClearOfTheCellsItReads)
{
    Load(1, Counting());
    Load(2, Counting());
    // The main window as wide as the screen: the window has to stand over it.
    const QRect room = Form1->screen()->availableGeometry();
    Form1->setGeometry(room);
    TRichEdit* r = Form1->RichEdit2;
    ASSERT_TRUE(Soon([&] { return r->viewport()->width() > room.width() / 3; }));
    for (const int cell : {0, 12}) {
        r->setFocus();
        r->SetSelection({1, 3 * cell}, {1, 3 * cell});
        QTest::keyClick(r, Qt::Key_I, Qt::ControlModifier);
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(Window()->isVisible());
        // The bytes it reads: to the line's end, or eight.
        const int last = std::min(cell + 7, 15);
        const QRect read = r->SpanOnScreen({1, 3 * cell}, {1, 3 * last + 2});
        ASSERT_FALSE(read.isNull());
        EXPECT_FALSE(Window()->frameGeometry().intersects(read)) << "cell " << cell;
        EXPECT_TRUE(room.contains(Window()->frameGeometry())) << "cell " << cell;
        Window()->Close();
        // Where it would stand as it opens again: over the cells.
        Window()->move(read.center() - QPoint(Window()->width() / 2, Window()->height() / 2));
    }
}

} // namespace
