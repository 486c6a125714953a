/*
 * Sends keys, mouse, wheel, clipboard and input method events to a shown text view and checks the
 * rows, caret, selection and scroll position that follow. Editing tests use a document made from a
 * list of rows and compare it row by row, while scrolling tests use one made from a row count, up
 * to billions. A position is a row and a column in UTF-16 units; a selection runs from an anchor
 * to a caret, and is empty when they are equal. The clipboard and the recorded errors are shared
 * between tests, so a test fills or clears them before it relies on them.
 */
#include "TextView.h"
#include "GeneratedDocument.h"
#include "QtTestMain.h"
#include "ShownView.h"
#include "VectorDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using TVectorView = TShown<TVectorDocument>;
using THugeView = TShown<TGeneratedDocument>;

// Takes UTF-16 literals, so Japanese text and surrogate pairs can stand directly in the test
// tables.
QStringList Rows(std::initializer_list<const char16_t*> rows)
{
    QStringList out;
    for (const char16_t* r : rows) {
        out << QString::fromUtf16(r);
    }
    return out;
}

TEST(TextView, TypingInsertsAtTheCaretAndReplacesTheSelection)
{
    TVectorView v(Rows({u"abc", u"def"}));
    v.View.SetSelection({0, 1}, {0, 1});
    QTest::keyClicks(&v.View, QStringLiteral("xy"));
    EXPECT_EQ(v.Doc.Rows(), Rows({u"axybc", u"def"}));
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 3}));

    // This covers "c", the row break and "d", so the typed character joins the rows: "axyb", then
    // the character, then "ef".
    v.View.SetSelection({0, 4}, {1, 1});
    // A key that gives a character with no key code of its own, as a layout may.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日"));
    // sendEvent() handles the event before it returns and does not take ownership, so a local
    // event will do.
    QApplication::sendEvent(&v.View, &key);
    EXPECT_EQ(v.Doc.Rows(), Rows({u"axyb日ef"}));
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 5}));
}

TEST(TextView, BackspaceAndDeleteJoinRowsAndKeepPairsWhole)
{
    // With Anchor equal to Caret the key deletes one character or break; otherwise it deletes the
    // selection.
    struct TRow
    {
        std::initializer_list<const char16_t*> Before;
        TTextPos Anchor, Caret;
        Qt::Key Key;
        std::initializer_list<const char16_t*> After;
        TTextPos CaretAfter;
    };
    // At the start and the end of the text the keys change nothing. The surrogate pair fills
    // columns 1 and 2, so Backspace from 3 and Delete from 1 both remove two units. The last two
    // cases select backwards and forwards, and in both the caret ends at the earlier position.
    const TRow rows[] = {
        {{u"abc", u"def"}, {1, 0}, {1, 0}, Qt::Key_Backspace, {u"abcdef"}, {0, 3}},
        {{u"abc", u"def"}, {0, 3}, {0, 3}, Qt::Key_Delete, {u"abcdef"}, {0, 3}},
        {{u"abc"}, {0, 0}, {0, 0}, Qt::Key_Backspace, {u"abc"}, {0, 0}},
        {{u"abc"}, {0, 3}, {0, 3}, Qt::Key_Delete, {u"abc"}, {0, 3}},
        {{u"a😀b"}, {0, 3}, {0, 3}, Qt::Key_Backspace, {u"ab"}, {0, 1}},
        {{u"a😀b"}, {0, 1}, {0, 1}, Qt::Key_Delete, {u"ab"}, {0, 1}},
        {{u"abc", u"def"}, {1, 1}, {0, 1}, Qt::Key_Delete, {u"aef"}, {0, 1}},
        {{u"abc", u"def"}, {0, 2}, {1, 2}, Qt::Key_Backspace, {u"abf"}, {0, 2}},
    };
    for (const TRow& r : rows) {
        TVectorView v(Rows(r.Before));
        v.View.SetSelection(r.Anchor, r.Caret);
        QTest::keyClick(&v.View, r.Key);
        EXPECT_EQ(v.Doc.Rows(), Rows(r.After)) << Rows(r.Before).join(u'|').toStdString();
        EXPECT_EQ(v.View.CaretPos(), r.CaretAfter);
        // The anchor must follow the caret, or a selection would be left after the deletion.
        EXPECT_EQ(v.View.AnchorPos(), r.CaretAfter);
    }
}

TEST(TextView, ShiftWithNavigationKeysExtendsAndPlainKeysCollapse)
{
    TVectorView v(Rows({u"abcdef", u"ghijkl"}));
    v.View.SetSelection({0, 2}, {0, 2});
    QTest::keyClick(&v.View, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&v.View, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("cd"));
    // Down keeps the column: the caret goes from {0, 4} to {1, 4}, which adds "ef", the break and
    // "ghij".
    QTest::keyClick(&v.View, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("cdef\r\nghij"));
    EXPECT_EQ(v.View.AnchorPos(), (TTextPos{0, 2}));

    QTest::keyClick(&v.View, Qt::Key_Left);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 2})) << "Left collapses to the start";
    EXPECT_EQ(v.View.SelectedText(), QString());

    // The anchor stays at column 2 through the next three keys. End extends to the row's end,
    // Ctrl+Home puts the caret before the anchor, and Ctrl+End puts it behind the anchor again.
    QTest::keyClick(&v.View, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("cdef"));
    QTest::keyClick(&v.View, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 0}));
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("ab"));
    QTest::keyClick(&v.View, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("cdef\r\nghijkl"));
    // Ctrl+Left moves by a word from the caret at {1, 6}. Unlike plain Left it does not go to the
    // start of the selection, which is {0, 2}.
    QTest::keyClick(&v.View, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{1, 0}));
}

TEST(TextView, MouseSelectsByPressAndDragShiftClickAndDoubleClick)
{
    TVectorView v(Rows({u"hello world", u"second row"}));
    // In a Qt scroll area the viewport is the widget that receives mouse events, so they are sent
    // there and not to the view.
    QWidget* port = v.View.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, v.At(0, 2));
    QTest::mouseMove(port, v.At(1, 3));
    QTest::mouseRelease(port, Qt::LeftButton, {}, v.At(1, 3));
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("llo world\r\nsec"));

    QTest::mouseClick(port, Qt::LeftButton, {}, v.At(0, 4));
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 4}));
    EXPECT_EQ(v.View.SelectedText(), QString());
    // The plain click before left the anchor at column 4; Shift keeps it there, and columns 4 to 9
    // are "o wor".
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, v.At(0, 9));
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("o wor"));

    // Column 8 is the middle letter of "row", so the word has to be extended in both directions.
    QTest::mouseDClick(port, Qt::LeftButton, {}, v.At(1, 8));
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("row"));
}

// Copied text has the platform's breaks; pasted text may have any.
QString Broken(const char* text)
{
#ifdef Q_OS_WIN
    // A '|' in the argument marks a break, which lets the tests use the same literal on each
    // platform.
    return QString::fromUtf8(text).replace(QLatin1Char('|'), QStringLiteral("\r\n"));
#else
    return QString::fromUtf8(text).replace(QLatin1Char('|'), QStringLiteral("\n"));
#endif
}

TEST(TextView, CopyCutAndPasteGoThroughTheClipboardWithThePlatformsBreaks)
{
    TVectorView v(Rows({u"abc", u"def"}));
    QClipboard* clip = QGuiApplication::clipboard();
    v.View.SetSelection({0, 1}, {1, 2});
    QTest::keyClick(&v.View, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip->text(), Broken("bc|de"));
    EXPECT_EQ(v.Doc.Rows(), Rows({u"abc", u"def"})) << "copying changes nothing";

    // Copying left the selection in place, so the cut takes the same range and joins "a" and "f".
    QTest::keyClick(&v.View, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(v.Doc.Rows(), Rows({u"af"}));
    EXPECT_EQ(clip->text(), Broken("bc|de"));

    // Both kinds of break are mixed on purpose, and each gives one new row. The paste goes between
    // "a" and "f", and the caret ends behind the "3", before the "f".
    clip->setText(QStringLiteral("1\n2\r\n3"));
    QTest::keyClick(&v.View, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.Doc.Rows(), Rows({u"a1", u"2", u"3f"}));
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{2, 1}));

    QTest::keyClick(&v.View, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&v.View, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip->text(), Broken("a1|2|3f"));
    QTest::keyClicks(&v.View, QStringLiteral("z"));
    EXPECT_EQ(v.Doc.Rows(), Rows({u"z"})) << "typing over Ctrl+A replaces everything";
}

TEST(TextView, ADisabledViewDrawsItsTextAndColoursAsWhenEnabledButNoCaret)
{
    THugeView v(std::int64_t{1000}); // coloured red and blue by cell
    QWidget* port = v.View.viewport();
    const QImage focused = port->grab().toImage();
    v.View.clearFocus();
    // Lets the change of focus take effect before the picture is taken.
    QApplication::processEvents();
    const QImage enabled = port->grab().toImage();
    // Without this the comparison below could pass even if no caret were ever drawn.
    ASSERT_NE(focused, enabled) << "the caret shows while focused";

    // Focus is given back first, so that disabling the view is what has to remove the caret.
    v.View.setFocus();
    v.View.setEnabled(false);
    QApplication::processEvents();
    EXPECT_EQ(port->grab().toImage(), enabled);
    v.View.setEnabled(true);
}

TEST(TextView, EnterBreaksTheRowOnlyWhenReturnsAreWantedAndCtrlEnterAlways)
{
    struct TRow
    {
        bool WantReturns;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::initializer_list<const char16_t*> After;
    };
    // Return and the keypad's Enter act alike. Enter arrives with KeypadModifier set, which must
    // not be taken for Ctrl. With WantReturns false, the two plain keys leave the row as it was.
    const TRow rows[] = {
        {true, Qt::Key_Return, Qt::NoModifier, {u"ab", u"cd"}},
        {true, Qt::Key_Enter, Qt::KeypadModifier, {u"ab", u"cd"}},
        {true, Qt::Key_Return, Qt::ControlModifier, {u"ab", u"cd"}},
        {false, Qt::Key_Return, Qt::NoModifier, {u"abcd"}},
        {false, Qt::Key_Enter, Qt::KeypadModifier, {u"abcd"}},
        {false, Qt::Key_Return, Qt::ControlModifier, {u"ab", u"cd"}},
    };
    for (const TRow& r : rows) {
        TVectorView v(Rows({u"abcd"}));
        v.View.SetWantReturns(r.WantReturns);
        v.View.SetSelection({0, 2}, {0, 2});
        QTest::keyClick(&v.View, r.Key, r.Modifiers);
        EXPECT_EQ(v.Doc.Rows(), Rows(r.After)) << r.WantReturns << " " << r.Key;
    }
}

TEST(TextView, CopyingAHugeSelectionIsRefusedWithAnError)
{
    THugeView v(std::int64_t{10'000'000});
    // A known text shows whether the refused copy emptied or replaced the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    RecordedErrors().clear();
    QTest::keyClick(&v.View, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&v.View, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(RecordedErrors(),
              QStringList(QStringLiteral("ラビッカ|選択範囲が大きすぎるためコピーできません.")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // A small selection of the same document copies.
    v.View.SetSelection({5'000'000, 0}, {5'000'001, 2});
    QTest::keyClick(&v.View, Qt::Key_C, Qt::ControlModifier);
    // The range holds one full row, a break and the first two characters of the next row; its size
    // decides, not the document's.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              v.Doc.RowText(5'000'000) + Broken("|") + v.Doc.RowText(5'000'001).left(2));
}

TEST(TextView, KeysAndWheelScrollAHugeDocumentByRows)
{
    THugeView v(std::int64_t{10'000'000});
    const std::int64_t lastRow = v.Doc.RowCount() - 1;
    // At the end of scrolling the last row fills the last full line of the page, so the top row is
    // the row count less one page.
    const std::int64_t maxTop = v.Doc.RowCount() - v.PageLines();
    QScrollBar* bar = v.View.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), maxTop);

    QTest::keyClick(&v.View, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes to the end of the last row, which is column 0 because that row is empty.
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{lastRow, 0}));
    EXPECT_EQ(v.View.TopRow(), maxTop);
    EXPECT_EQ(bar->value(), bar->maximum());

    v.Wheel(120); // one notch up: three rows
    EXPECT_EQ(v.View.TopRow(), maxTop - 3);
    v.Wheel(-40); // a third of a notch: one row
    EXPECT_EQ(v.View.TopRow(), maxTop - 2);
    // Ten notches would be 30 rows, but just two are left below.
    v.Wheel(-1200);
    EXPECT_EQ(v.View.TopRow(), maxTop) << "the wheel stops at the end";

    QTest::keyClick(&v.View, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v.View.TopRow(), 0);
    EXPECT_EQ(bar->value(), 0);
    // The caret stays in view: moving down past the page scrolls one row at a time.
    for (int i = 0; i < v.PageLines() + 2; ++i) {
        QTest::keyClick(&v.View, Qt::Key_Down);
    }
    // The caret is on row PageLines() + 2, and the page that has this row on its last line starts
    // PageLines() - 1 rows higher. With 20 lines the caret is on 22 and the top row is 22 - 19 =
    // 3.
    EXPECT_EQ(v.View.TopRow(), 3);
    // Page Down moves the top row and the caret by the same number of rows, so the caret keeps its
    // place on the page.
    QTest::keyClick(&v.View, Qt::Key_PageDown);
    EXPECT_EQ(v.View.TopRow(), 3 + v.PageLines());
    EXPECT_EQ(v.View.CaretPos().Row, v.PageLines() + 2 + v.PageLines());

    bar->setValue(4'000'000); // dragging the bar sets the top row
    EXPECT_EQ(v.View.TopRow(), 4'000'000);
}

TEST(TextView, ScrollBarIsScaledWhenRowsPassTheIntRange)
{
    // More rows than the 2,147,483,647 an int can count, and a QScrollBar works in int.
    THugeView v(std::int64_t{3'000'000'000});
    QScrollBar* bar = v.View.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), TTextLayout::kMaxScrollRange);
    QTest::keyClick(&v.View, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v.View.TopRow(), v.Doc.RowCount() - v.PageLines());
    EXPECT_EQ(bar->value(), bar->maximum());
    const std::int64_t maxTop = v.View.TopRow();
    // A bar step is worth several rows, so the row reached is only near the middle. The tolerance
    // of 4 covers one step and the rounding of the halving.
    bar->setValue(bar->maximum() / 2);
    // One step of the bar is about three rows here.
    EXPECT_NEAR(static_cast<double>(v.View.TopRow()), static_cast<double>(maxTop) / 2, 4.0);
    // Scrolling by a row moves the view by a row even when the bar cannot show it.
    const std::int64_t top = v.View.TopRow();
    // This is one row, less than a step of the bar. The view has to keep its own top row, since
    // the bar's value is too coarse to recover it.
    v.Wheel(-40);
    EXPECT_EQ(v.View.TopRow(), top + 1);
}

TEST(TextView, FollowEndKeepsTheNewestRowsInViewUntilTheUserScrollsAway)
{
    for (const bool follow : {true, false}) {
        THugeView v(std::int64_t{100});
        v.View.SetFollowEnd(follow);
        // Following applies while the end is in view, so the view is first brought there.
        QTest::keyClick(&v.View, Qt::Key_End, Qt::ControlModifier);
        const std::int64_t endTop = v.View.TopRow();
        for (int i = 0; i < 1000; ++i) {
            v.Doc.Grow(1); // the document calls back once for the whole burst
        }
        EXPECT_EQ(v.View.TopRow(), endTop) << "nothing happens inside the burst";
        // The growth reaches the view when events are processed. The top row then moves by 1000 if
        // it follows, and the bar's maximum grows by 1000 either way.
        QApplication::processEvents();
        EXPECT_EQ(v.View.TopRow(), follow ? endTop + 1000 : endTop);
        EXPECT_EQ(v.View.verticalScrollBar()->maximum(), endTop + 1000);

        // Three rows up take the following view off its end, so the growth by 500 must not pull it
        // back.
        v.Wheel(120);
        const std::int64_t away = v.View.TopRow();
        v.Doc.Grow(500);
        QApplication::processEvents();
        EXPECT_EQ(v.View.TopRow(), away) << "scrolled away: it stays put";
    }
}

TEST(TextView, WordWrapMovesTheCaretByPaintedLinesButScrollsByRows)
{
    TVectorView v(QStringList{QString(200, u'a'), QStringLiteral("x"), QStringLiteral("y")});
    v.View.SetWordWrap(true);
    const TTextLayout& l = v.View.Layout();
    // The characters per line depend on the font and the window, so they are computed and not
    // written as a number.
    const int perLine = l.WrapWidth() / l.NarrowWidth();
    ASSERT_GT(perLine, 10);
    // Below 100, two lines hold at most 198 of the 200 characters. The second line is then not the
    // row's last, which the check after End needs.
    ASSERT_LT(perLine, 100);

    v.View.SetSelection({0, 3}, {0, 3});
    QTest::keyClick(&v.View, Qt::Key_Down);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, perLine + 3}));
    QTest::keyClick(&v.View, Qt::Key_Home);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, perLine}));
    QTest::keyClick(&v.View, Qt::Key_End);
    // Column 2 * perLine already belongs to the third line, so End on a line that continues stops
    // one column earlier.
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 2 * perLine - 1}));
    QTest::keyClick(&v.View, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{2, 1}));
    EXPECT_EQ(v.View.verticalScrollBar()->maximum(), 0) << "three rows fit the page";
    EXPECT_EQ(v.View.horizontalScrollBar()->isVisible(), false);
}

TEST(TextView, WithoutWrapTheTextSlidesSidewaysToKeepTheCaretInView)
{
    TVectorView v(QStringList{QString(200, u'a'), QStringLiteral("b")});
    QWidget* port = v.View.viewport();
    QTest::keyClick(&v.View, Qt::Key_End);
    // At(0, 0) is where column 0 lies before any sideways scrolling. After End the text has slid
    // left, so the click there hits a far column.
    QTest::mouseClick(port, Qt::LeftButton, {}, v.At(0, 0));
    EXPECT_GT(v.View.CaretPos().Column, 100) << "the left edge now shows the row's far end";
    // Home slides the text back, and places and columns agree again.
    QTest::keyClick(&v.View, Qt::Key_Home);
    QTest::mouseClick(port, Qt::LeftButton, {}, v.At(0, 3));
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{0, 3}));
}

TEST(TextView, InputMethodCommitsTextAndComposesWithoutEditing)
{
    TVectorView v(Rows({u"ab"}));
    v.View.SetSelection({0, 1}, {0, 1});
    // The attribute puts the cursor at position 2 of the composed text; its length of 1 makes it
    // visible.
    QInputMethodEvent compose(QStringLiteral("にほん"),
                              {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    QApplication::sendEvent(&v.View, &compose);
    EXPECT_EQ(v.Doc.Rows(), Rows({u"ab"})) << "composing text is not yet the document's";

    // An event without composed text ends the composition, and its commit string goes in at the
    // caret, column 1.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(&v.View, &commit);
    EXPECT_EQ(v.Doc.Rows(), Rows({u"a日本b"}));
    // The position counts within the surrounding text, which is the caret's row: 1 + 2 committed
    // characters = 3.
    EXPECT_EQ(v.View.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(v.View.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a日本b"));
    EXPECT_TRUE(v.View.inputMethodQuery(Qt::ImEnabled).toBool());
    // Input methods place their candidate window by this rectangle, so it must not be null.
    EXPECT_FALSE(v.View.inputMethodQuery(Qt::ImCursorRectangle).toRect().isNull());
}

} // namespace
