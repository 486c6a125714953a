// Finding the differences: jumps, the address dialog, the panes in step, the log's
// double click, the cell tooltip, the context menus and the scroll-bar marks.

#include "Application.h"
#include "ContextMenu.h"
#include "DiffNavigator.h"
#include "InputDialog.h"
#include "MarkScrollBar.h"
#include "Memo.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "ShownForms.h"
#include "TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

namespace {

// Drives the main form through key presses, mouse events and menu actions, and checks where the
// carets and the scrolled rows of the two panes end up. A test loads bytes into pane 1 and pane 2;
// once both are loaded the comparison follows, and its index of differing lines is what the jumps,
// the log and the scroll-bar marks are checked against. The tests reckon in lines of 16 bytes with
// three columns a byte, so the byte at offset n stands on line n / 16, column 3 * (n % 16), and
// column 48 is the end of a full line. Steps within a test build on each other: a jump starts from
// the caret that the step before left.
constexpr int kLines = 400;

// The offsets given to LoadPair must lie below 16 * kLines, which is 6400, because they index the
// byte array directly. An offset given twice would cancel itself out, as the byte is flipped back.
class Navigate : public ShownForms
{
protected:
    // Two files of kLines full lines; the right one differs at these byte offsets.
    void LoadPair(std::initializer_list<int> offsets)
    {
        const QByteArray left = PatternBytes(16 * kLines, 3);
        QByteArray right = left;
        for (const int at : offsets) {
            // XOR with a value other than zero changes the byte whatever the pattern put there, so
            // the difference is certain without knowing the pattern.
            right[at] = static_cast<char>(right[at] ^ 0x21);
        }
        Load(1, left);
        Load(2, right);
        // Runs the events still queued after the loads, so that a test starts from panes that have
        // settled.
        QCoreApplication::processEvents();
    }

    static TDiffNavigator& Nav() { return *Form1->Navigator(); }

    // Both carets at (line, column), and the line in the middle of both panes unless
    // the pane cannot scroll that far.
    static void ExpectAt(std::int64_t line, std::int64_t column, const char* step)
    {
        // Both panes are checked although a command is given in one, so a jump that moved just the
        // pane with the focus fails here.
        for (TRichEdit* pane : {Form1->RichEdit1, Form1->RichEdit2}) {
            const char* side = pane == Form1->RichEdit1 ? "left" : "right";
            EXPECT_EQ(pane->CaretPos(), (TTextPos{line, column})) << step << ", " << side;
            const int page = pane->Layout().PageLines(pane->viewport()->height());
            const std::int64_t top = pane->TopRow();
            EXPECT_TRUE(line >= top && line < top + page) << step << ", " << side << " in view";
            const std::int64_t maxTop = pane->verticalScrollBar()->maximum();
            if (top > 0 && top < maxTop) {
                EXPECT_LE(std::abs(line - top - page / 2), 1) << step << ", " << side << " middle";
            }
        }
    }
};

TEST_F(Navigate, KeysStepThroughTheDifferencesAndWrapWithANotice)
{
    // Line 3 cell 4, line 200 cells 0 and 9, line 201 cell 15, line 390 cell 7.
    LoadPair({3 * 16 + 4, 200 * 16 + 9, 200 * 16, 201 * 16 + 15, 390 * 16 + 7});
    TRichEdit* right = Form1->RichEdit2;
    TRichEdit* left = Form1->RichEdit1;
    right->setFocus();
    // The order of the rows matters, since a row's expected place is the neighbour of the place
    // before it. Columns are cell * 3: cell 4 gives 12, cell 15 gives 45, cell 7 gives 21.
    const struct
    {
        QWidget* Where;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        std::int64_t Line;
        std::int64_t Column;
        const char* Notice;
        const char* Step;
    } steps[] = {
        // The caret stands where the comparison stopped; the first F6 after it starts
        // from the top, without a wrap.
        {right, Qt::Key_F6, {}, 3, 12, "", "first F6"},
        {right, Qt::Key_F6, {}, 200, 0, "", "second F6"},
        {left, Qt::Key_Down, Qt::AltModifier, 201, 45, "", "alt down in the left pane"},
        {right, Qt::Key_F6, {}, 390, 21, "", "to the last"},
        {right, Qt::Key_F6, {}, 3, 12, "先頭に戻りました", "past the last"},
        {left, Qt::Key_F6, Qt::ShiftModifier, 390, 21, "末尾に戻りました", "before the first"},
        {right, Qt::Key_Up, Qt::AltModifier, 201, 45, "", "alt up"},
    };
    for (const auto& s : steps) {
        QTest::keyClick(s.Where, s.Key, s.Mods);
        ExpectAt(s.Line, s.Column, s.Step);
        // An empty notice is checked too: the step after a wrap must no longer show the wrap's
        // message.
        EXPECT_EQ(Nav().LastNotice(), QString::fromUtf8(s.Notice)) << s.Step;
    }

    // A click elsewhere moves the start: the next difference after line 250 is 390.
    right->SetSelection({250, 0}, {250, 0});
    QTest::keyClick(right, Qt::Key_F6);
    ExpectAt(390, 21, "after a click");
    EXPECT_TRUE(RecordedErrors().isEmpty());
}

// With no differing line there is nothing to wrap to, so both directions must give the same notice
// and leave the caret and the scroll position alone.
TEST_F(Navigate, EqualFilesSayThereIsNoDifferenceAndStayPut)
{
    LoadPair({});
    Form1->RichEdit2->SetSelection({10, 3}, {10, 3});
    // A top row other than 0 makes a stray scroll visible, to the start as well as to the caret's
    // line.
    Form1->RichEdit2->SetTopRow(5);
    for (const auto mods : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier}}) {
        QTest::keyClick(Form1->RichEdit2, Qt::Key_F6, mods);
        EXPECT_EQ(Nav().LastNotice(), QStringLiteral("相違はありません"));
        EXPECT_EQ(Form1->RichEdit2->CaretPos(), (TTextPos{10, 3}));
        EXPECT_EQ(Form1->RichEdit2->TopRow(), 5);
    }
}

// The index holds line numbers as they were when the comparison ran. The test follows it through
// edits, a stopped load, a new comparison and a reset; only the edits leave it standing.
TEST_F(Navigate, TheIndexBelongsToTheLastComparisonAndOutlivesEdits)
{
    LoadPair({5 * 16, 300 * 16});
    EXPECT_EQ(Form1->Comparison.Lines().LineCount(), 2);
    // Typing into either pane leaves the index as the comparison left it.
    Form1->RichEdit2->SetSelection({0, 0}, {0, 0});
    // The line break moves the text below it down by one line in this pane, yet the index must
    // still say 5 and 300.
    Form1->RichEdit2->InsertText(QStringLiteral("typed\r\nmore"));
    Form1->RichEdit1->SetSelection({7, 0}, {9, 0});
    Form1->RichEdit1->InsertText(QString());
    EXPECT_EQ(Form1->Comparison.Lines().LineCount(), 2);
    // Next looks strictly after the line it is given: from 5, itself a differing line, it gives
    // 300.
    EXPECT_EQ(Form1->Comparison.Lines().Next(5), 300);

    // A load clears it, even one stopped before a comparison could follow.
    Application->SetOnPump([] {
        // Closing Form2 while it shows is what stops the load. The callback runs during Load, so
        // it has to be set beforehand.
        if (Form2->Showing()) {
            Form2->Close();
        }
    });
    Load(1, PatternBytes(16 * kLines, 3));
    // The callback must go before the next Load, or it would stop that one as well.
    Application->SetOnPump(nullptr);
    EXPECT_TRUE(Form1->Comparison.Lines().Empty()) << "a stopped reload";

    // A comparison fills it anew.
    Form1->N6Click();
    QByteArray other = PatternBytes(16 * kLines, 3);
    Load(1, other);
    other[17] = 0;
    other[18] = 0;
    Load(2, other);
    EXPECT_EQ(Form1->Comparison.Lines().LineCount(), 1);
    EXPECT_TRUE(Form1->Comparison.Lines().Contains(1));

    Form1->N6Click();
    EXPECT_TRUE(Form1->Comparison.Lines().Empty()) << "the reset";
    // With the index empty after the reset, a jump must answer as it does for equal files.
    QTest::keyClick(Form1->RichEdit1, Qt::Key_F6);
    EXPECT_EQ(Nav().LastNotice(), QStringLiteral("相違はありません"));
}

TEST_F(Navigate, CtrlGGoesToATypedAddressAndRefusesBadInputInTheDialog)
{
    LoadPair({100});
    const struct
    {
        const char* Text;
        std::int64_t Line;
        std::int64_t Column;
    } good[] = {
        {"12B", 0x12, 3 * 0xB},     {"0x10", 1, 0}, {"ffh", 15, 45}, {"0", 0, 0},
        {"FFFFFF", kLines - 1, 48}, // past the end: the last line of bytes, at its end
    };
    for (const auto& g : good) {
        QTest::keyClick(Form1->RichEdit1, Qt::Key_G, Qt::ControlModifier);
        TInputDialog* dialog = Nav().AddressDialog();
        // A fatal check, because the lines below use the pointer.
        ASSERT_NE(dialog, nullptr) << "Ctrl+G opens the dialog";
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("アドレスへ移動"));
        dialog->Edit->setText(QString::fromUtf8(g.Text));
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(Nav().AddressDialog(), nullptr) << g.Text << " closes the dialog";
        ExpectAt(g.Line, g.Column, g.Text);
    }

    QTest::keyClick(Form1->RichEdit2, Qt::Key_G, Qt::ControlModifier);
    TInputDialog* dialog = Nav().AddressDialog();
    ASSERT_NE(dialog, nullptr);
    // The refused inputs are nothing at all, letters that are not hex digits, a space inside, a
    // prefix without digits, and 17 digits that make 2^64, one more than 64 bits hold. The same
    // dialog serves the whole loop, since a refusal must leave it open.
    for (const char* bad : {"", "xyz", "12 34", "0x", "10000000000000000"}) {
        dialog->Edit->setText(QString::fromUtf8(bad));
        QTest::keyClick(dialog->Edit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "refused: " << bad;
        EXPECT_FALSE(dialog->Error->text().isEmpty()) << bad;
    }
    QTest::keyClick(dialog->Edit, Qt::Key_X);
    EXPECT_TRUE(dialog->Error->text().isEmpty()) << "typing takes the complaint away";
    // The last accepted address, FFFFFF, left the carets at the end of the last line, so that is
    // where they must still be.
    ExpectAt(kLines - 1, 48, "unmoved by bad input");
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Nav().AddressDialog(), nullptr);
    ExpectAt(kLines - 1, 48, "unmoved by a cancel");
}

// Scrolling is tried through the bar, the wheel and the keys, and from either pane, since the
// panes must follow each other whichever one moves.
TEST_F(Navigate, PanesScrollInStepUntilTheMenuTurnsItOff)
{
    // The left file is shorter: its pane stops at its own end.
    Load(1, PatternBytes(16 * 100, 1));
    Load(2, PatternBytes(16 * kLines, 1));
    QCoreApplication::processEvents();
    TRichEdit* left = Form1->RichEdit1;
    TRichEdit* right = Form1->RichEdit2;
    EXPECT_TRUE(Nav().ScrollSync()) << "on from the start";

    right->verticalScrollBar()->setValue(40);
    EXPECT_EQ(left->TopRow(), 40) << "the bar";
    // An angle delta of -120 is one wheel notch downwards. The event goes to the left pane, so
    // here the right one has to follow.
    QWheelEvent wheel(QPointF(10, 10), left->viewport()->mapToGlobal(QPointF(10, 10)), {},
                      QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(left->viewport(), &wheel);
    EXPECT_GT(left->TopRow(), 40);
    EXPECT_EQ(right->TopRow(), left->TopRow()) << "the wheel in the other pane";
    right->SetSelection({kLines - 1, 0}, {kLines - 1, 0});
    QTest::keyClick(right, Qt::Key_PageDown);
    EXPECT_EQ(left->TopRow(), left->verticalScrollBar()->maximum()) << "keys; stops at its end";

    // Off through the pane's context menu.
    TContextMenu* menu = Nav().BuildMenu(left);
    QAction* sync = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("スクロールを同期する(&S)")) {
            sync = a;
        }
    }
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->isCheckable() && sync->isChecked());
    // Triggering a checkable action flips its check mark, so this turns the switch off as a click
    // would.
    sync->trigger();
    // BuildMenu leaves the menu to its caller, who has to delete it; the action found above goes
    // with it.
    delete menu;
    EXPECT_FALSE(Nav().ScrollSync());
    const std::int64_t leftTop = left->TopRow();
    right->SetTopRow(3);
    EXPECT_EQ(left->TopRow(), leftTop) << "off";
    Nav().SetScrollSync(true);
    // The left pane must catch up as soon as the switch is on, without waiting for another scroll.
    EXPECT_EQ(left->TopRow(), 3) << "on again: the left pane joins the right";
}

TEST_F(Navigate, DoubleClickOnALineEntryOfTheLogMovesThePanes)
{
    LoadPair({250 * 16 + 2});
    TMemo* log = Form1->Logmemo;
    const TLogStore& store = log->Store();
    std::int64_t differRow = -1;
    std::int64_t agreeRow = -1;
    std::int64_t startRow = -1;
    for (std::int64_t row = 0; row < store.RowCount(); ++row) {
        const QString text = store.RowText(row);
        if (text.endsWith(QStringLiteral("不一致です。 アドレス(hex)000FA0-000FB0"))) {
            differRow = row;
        } else if (text.endsWith(QStringLiteral("アドレス(Hex)0004B0-0004C0"))) {
            agreeRow = row;
        } else if (text.endsWith(QStringLiteral("比較を開始します。"))) {
            startRow = row;
        }
    }
    // The rows start at -1, so an entry that was not found stops the test here rather than being
    // clicked.
    ASSERT_GE(differRow, 0);
    ASSERT_GE(agreeRow, 0);
    ASSERT_GE(startRow, 0);

    const auto doubleClickRow = [log](std::int64_t row) {
        log->SetTopRow(row);
        QCoreApplication::processEvents();
        // Near its end the log cannot bring the row to the top, so the click's height is counted
        // from the top row it really reached. The 3 pixels put the point inside the line.
        const auto y = static_cast<int>(row - log->TopRow()) * log->Layout().LineHeight() + 3;
        QTest::mouseDClick(log->viewport(), Qt::LeftButton, {}, QPoint(30, y));
    };
    doubleClickRow(differRow);
    // The differing byte is cell 2 of its line, hence column 6; an agreeing line has no such cell
    // and gives column 0.
    ExpectAt(250, 6, "a differing line's entry: its first red cell");
    doubleClickRow(agreeRow);
    ExpectAt(75, 0, "an agreeing line's entry");
    doubleClickRow(startRow);
    doubleClickRow(0);
    ExpectAt(75, 0, "other entries do nothing");

    // Text the user typed, even in the shape of an entry's tail, does nothing.
    log->SetSelection({store.RowCount() - 1, 0}, {store.RowCount() - 1, 0});
    log->InsertText(QStringLiteral("不一致です。 アドレス(hex)000010-000020"));
    doubleClickRow(store.RowCount() - 1);
    ExpectAt(75, 0, "typed text");
    EXPECT_TRUE(RecordedErrors().isEmpty());
}

TEST_F(Navigate, TooltipNamesTheCellUnderTheMouse)
{
    QByteArray left = PatternBytes(0x1A40, 5);
    QByteArray right = left;
    left[0x1A2B] = 0x4D;
    right[0x1A2B] = 0x5A;
    Load(1, left);
    Load(2, right.left(0x1A30));
    QCoreApplication::processEvents();
    TRichEdit* pane = Form1->RichEdit1;
    pane->SetTopRow(0x1A2 - 10);
    QCoreApplication::processEvents();
    const TTextLayout& layout = pane->Layout();
    // A point inside the character at a column of a line, counted from line 0x1A2.
    const auto pointOf = [&](int line, int column, const TRichEdit* in = nullptr) {
        // Counts from the pane's actual top row, not the one asked for. The right pane has a line
        // less and may stand at another row, so its own top row is used when it is passed in.
        const auto row = static_cast<int>(0x1A2 + line - (in ? in : pane)->TopRow());
        return QPoint(TTextScroll::kMargin + column * layout.NarrowWidth() + 1,
                      row * layout.LineHeight() + layout.LineHeight() / 2);
    };
    // Cell 11 of line 0x1A2: its two digits and its space.
    for (const int column : {33, 34, 35}) {
        EXPECT_EQ(Nav().CellTip(pane, pointOf(0, column)),
                  QStringLiteral("アドレス 0x001A2B (6699)　左 4D　右 5A"))
            << column;
    }
    EXPECT_EQ(Nav().CellTip(Form1->RichEdit2, pointOf(0, 33, Form1->RichEdit2)),
              QStringLiteral("アドレス 0x001A2B (6699)　左 4D　右 5A"))
        << "the same from the right pane";
    // Line 0x1A3 exists only on the left.
    EXPECT_TRUE(Nav().CellTip(pane, pointOf(1, 0)).endsWith(QStringLiteral("右 --")));
    // Sixteen cells of three columns fill 0 to 47, so column 48 is the first without a byte.
    EXPECT_TRUE(Nav().CellTip(pane, pointOf(0, 48)).isEmpty()) << "past the cells";
    EXPECT_TRUE(Nav().CellTip(pane, pointOf(40, 0)).isEmpty()) << "below the text";

    // Through the real tooltip event.
    QHelpEvent help(QEvent::ToolTip, pointOf(0, 33), pane->viewport()->mapToGlobal(pointOf(0, 33)));
    QCoreApplication::sendEvent(pane->viewport(), &help);
    // The tip may appear a little after the event, so the test waits for it, for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("0x001A2B (6699)")));
    QToolTip::hideText();
}

// The lists are compared whole, so a command that is missing, surplus, out of order or under
// another key fails the test.
TEST_F(Navigate, ContextMenusOfferTheCommandsWhereTheyApply)
{
    const auto enabled = [](TContextMenu* menu) {
        QStringList on;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->isEnabled()) {
                on << a->text() +
                          (a->shortcut().isEmpty() ? QString() : u' ' + a->shortcut().toString());
            }
        }
        // The menu is deleted here, so it must not be used after the call; the texts have been
        // copied into the list by then.
        delete menu;
        return on;
    };
    // Text left on the clipboard would enable the paste command, so the clipboard is set to a
    // known state before a menu is built.
    QGuiApplication::clipboard()->clear();
    // Empty panes: only the sync switch.
    EXPECT_EQ(enabled(Nav().BuildMenu(Form1->RichEdit1)),
              QStringList{QStringLiteral("スクロールを同期する(&S)")});

    LoadPair({40});
    // Cut, copy and delete are offered because this selection is not empty.
    Form1->RichEdit2->SetSelection({1, 0}, {1, 5});
    QGuiApplication::clipboard()->setText(QStringLiteral("AB "));
    EXPECT_EQ(
        enabled(Nav().BuildMenu(Form1->RichEdit2)),
        (QStringList{
            QStringLiteral("次の相違へ(&N) F6"), QStringLiteral("前の相違へ(&B) Shift+F6"),
            QStringLiteral("アドレスへ移動(&G)... Ctrl+G"),
            QStringLiteral("相違の一覧(&L)... Ctrl+L"),
            QStringLiteral("データの解釈(&I)... Ctrl+I"), QStringLiteral("検索(&F)... Ctrl+F"),
            QStringLiteral("次を検索(&X) F3"), QStringLiteral("前を検索(&V) Shift+F3"),
            QStringLiteral("スクロールを同期する(&S)"), QStringLiteral("切り取り(&T) Ctrl+X"),
            QStringLiteral("コピー(&C) Ctrl+C"), QStringLiteral("貼り付け(&P) Ctrl+V"),
            QStringLiteral("削除(&D) Del"), QStringLiteral("すべて選択(&A) Ctrl+A")}));
    // The log: no sync switch; nothing selected, so no cut, copy or delete.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(enabled(Nav().BuildMenu(Form1->Logmemo)),
              (QStringList{
                  QStringLiteral("次の相違へ(&N) F6"), QStringLiteral("前の相違へ(&B) Shift+F6"),
                  QStringLiteral("アドレスへ移動(&G)... Ctrl+G"),
                  QStringLiteral("相違の一覧(&L)... Ctrl+L"), QStringLiteral("検索(&F)... Ctrl+F"),
                  QStringLiteral("次を検索(&X) F3"), QStringLiteral("前を検索(&V) Shift+F3"),
                  QStringLiteral("すべて選択(&A) Ctrl+A")}));

    // A command from the menu does what its key does; the edit commands edit.
    const auto choose = [](TTextView* view, const QString& text) {
        TContextMenu* menu = Nav().BuildMenu(view);
        for (QAction* a : menu->actions()) {
            // The action's text is compared without its shortcut. If no action matches, nothing is
            // triggered and the check after the call fails.
            if (a->text() == text) {
                a->trigger();
            }
        }
        delete menu;
    };
    choose(Form1->Logmemo, QStringLiteral("次の相違へ(&N)"));
    ExpectAt(2, 24, "next from the log's menu");
    Form1->RichEdit1->SetSelection({0, 0}, {0, 3});
    choose(Form1->RichEdit1, QStringLiteral("削除(&D)"));
    // A full line is 48 characters, and one cell of three is gone.
    EXPECT_EQ(Form1->RichEdit1->Store().Line(0).size(), 45);
}

// The marks are one flag for each pixel row of the bar's track. Differences on the first, a middle
// and the last line check both ends of the scale and a point between them.
TEST_F(Navigate, ScrollBarMarksTheRowsOfDifferingLines)
{
    LoadPair({0, 200 * 16, (kLines - 1) * 16});
    TMarkScrollBar* bar = Nav().MarkBar();
    ASSERT_EQ(Form1->RichEdit2->verticalScrollBar(), bar);
    // Makes the marks directly, so the test does not depend on the bar having been painted.
    bar->MakeMarks();
    const std::vector<bool>& marks = bar->Marks();
    ASSERT_GT(marks.size(), 20u);
    const auto rows = static_cast<std::int64_t>(Form1->RichEdit2->Store().RowCount());
    const auto pixels = static_cast<std::int64_t>(marks.size());
    std::vector<std::size_t> marked;
    for (std::size_t p = 0; p < marks.size(); ++p) {
        if (marks[p]) {
            marked.push_back(p);
        }
    }
    // One pixel row for each line here (fewer pixels than lines).
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[0], 0u);
    // Each at its place along the track, to the pixel.
    EXPECT_NEAR(static_cast<double>(marked[1]), 200.0 * pixels / rows, 1.0);
    EXPECT_NEAR(static_cast<double>(marked[2]), (kLines - 1.0) * pixels / rows, 1.0);

    Form1->N6Click();
    QCoreApplication::processEvents();
    bar->repaint();
    bar->MakeMarks();
    EXPECT_EQ(std::count(bar->Marks().begin(), bar->Marks().end(), true), 0) << "after a reset";
}

} // namespace
