/*
 * Drives the accessible interface of a text view as a screen reader would, by character offsets,
 * boundaries, selections, colour attributes and announcements. The tests set state through the
 * view or its document and read it through the interface, or edit and select through the interface
 * and look at the view. A row break counts as one offset. In a huge document the interface covers
 * a limited window of rows, so the tests there work from the caret's offset or close to the first
 * row. Tests that install an announcer remove it before their locals end.
 */
#include "TextViewAccessible.h"
#include "GeneratedDocument.h"
#include "QtTestMain.h"
#include "ShownView.h"
#include "TextView.h"
#include "VectorDocument.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown view over a TDoc, with shortcuts to its accessible interfaces. The constructors are
// inherited, so a test passes a row count or a list of rows, whichever suits the document type.
template <class TDoc> struct TReadView : TShown<TDoc>
{
    using TShown<TDoc>::TShown;
    // The this-> is required: View belongs to a base class that depends on TDoc, where an
    // unqualified name is not looked up.
    QAccessibleInterface* Iface() { return QAccessible::queryAccessibleInterface(&this->View); }
    QAccessibleTextInterface* Text() { return Iface()->textInterface(); }
};

TEST(TextViewAccessible, AReaderGetsTheCaretLineAndSelectionOfAGigabyteDump)
{
    TReadView<TGeneratedDocument> v(std::int64_t{1} << 26); // 16-byte lines of 1 GiB
    // At 49 offsets a row the whole text would need 2^26 * 49, about 3.3 billion, more than an int
    // can hold. This row is in the middle, far from both ends.
    const std::int64_t row = std::int64_t{1} << 25;
    // The anchor is given first and the caret second, so the caret stands at column 3 of the later
    // row.
    v.View.SetSelection({row, 6}, {row + 1, 3});

    QAccessibleInterface* iface = v.Iface();
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().multiLine && iface->state().editable && iface->state().focused);
    EXPECT_TRUE(iface->text(QAccessible::Value).isEmpty()) << "the whole text is never built";
    QAccessibleTextInterface* text = v.Text();
    ASSERT_NE(text, nullptr);
    const QString first = v.Doc.RowText(row);
    const QString second = v.Doc.RowText(row + 1);

    const int caret = text->cursorPosition();
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end),
              second + QLatin1Char('\n'));
    EXPECT_EQ(caret - start, 3);
    // The row's 48 characters and its break.
    EXPECT_EQ(end - start, 49);
    EXPECT_EQ(text->textBeforeOffset(caret, QAccessible::LineBoundary, &start, &end),
              first + QLatin1Char('\n'));
    EXPECT_EQ(text->textAtOffset(caret, QAccessible::CharBoundary, &start, &end), second.mid(3, 1));
    // A cell takes three columns, two characters and a gap. The offset caret - 2 is column 1,
    // inside the first cell, so the word is columns 0 and 1.
    EXPECT_EQ(text->textAtOffset(caret - 2, QAccessible::WordBoundary, &start, &end),
              second.left(2));

    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(end, caret);
    // The break between rows is a single '\n' here, while the view's own SelectedText() joins rows
    // with "\r\n".
    EXPECT_EQ(text->text(start, end), first.mid(6) + QLatin1Char('\n') + second.left(3));
    EXPECT_LE(text->characterCount(), TTextViewAccessible::kWindowRows * 49);

    // Where the reader sets the caret, the view's caret goes; the character's box on
    // screen leads back to its offset.
    text->setCursorPosition(start + 1);
    // The selection started at column 6, so start + 1 is column 7. Placing the caret also drops
    // the selection, as the next check shows.
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{row, 7}));
    EXPECT_EQ(text->selectionCount(), 0);
    const QRect box = text->characterRect(start + 1);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(box.topLeft() + QPoint(1, 1)), start + 1);

    // Far away, the caret's line is read just as well.
    v.View.SetSelection({5, 0}, {5, 0});
    // The caret's offset is asked for again after the jump, because an offset taken earlier may
    // count from a different first row.
    EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
              v.Doc.RowText(5) + QLatin1Char('\n'));
    EXPECT_EQ(start, 5 * 49) << "near the start the offsets count from the first row";
}

TEST(TextViewAccessible, ASmallTextIsReadAndEditedWhole)
{
    TReadView<TVectorDocument> v(
        QStringList{QStringLiteral("ログ　ウインドウ"), QStringLiteral("two words"), QString()});
    QAccessibleTextInterface* text = v.Text();
    ASSERT_NE(text, nullptr);
    // The first row has 8 characters, so with the breaks "two words" starts at 9, "words" at 13
    // and the empty last row at 19.
    const QString whole = QStringLiteral("ログ　ウインドウ\ntwo words\n");
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(0, QAccessible::NoBoundary, &start, &end), whole);
    EXPECT_EQ(text->textAtOffset(13, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("words"));
    EXPECT_EQ(start, 13);
    EXPECT_EQ(text->textAfterOffset(5, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("two words\n"));
    // Offset 19 is the end of the text. It belongs to the empty last row, which has no break after
    // it, so the line read there is empty.
    EXPECT_EQ(text->textAtOffset(19, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, 19);

    auto* editable = v.Iface()->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // The later range is replaced first. Inserting at 0 before that would shift "two" away from
    // offsets 9 to 12.
    editable->replaceText(9, 12, QStringLiteral("2"));
    editable->insertText(0, QStringLiteral(">"));
    EXPECT_EQ(v.Doc.Rows(), (QStringList{QStringLiteral(">ログ　ウインドウ"),
                                         QStringLiteral("2 words"), QString()}));
    // The inserted ">" now holds offset 0, so the two characters wanted are at 1 to 3. The leading
    // 0 is the index of the selection.
    text->setSelection(0, 1, 3);
    EXPECT_EQ(v.View.SelectedText(), QStringLiteral("ログ"));
}

TEST(TextViewAccessible, CaretMovesAndSelectionsAreAnnounced)
{
    TReadView<TVectorDocument> v(QStringList{QStringLiteral("abc"), QStringLiteral("def")});
    std::vector<std::pair<QAccessible::Event, int>> heard;
    TTextViewAccessible::SetAnnouncer([&](QAccessibleEvent& e) {
        EXPECT_EQ(e.object(), &v.View);
        if (e.type() == QAccessible::TextCaretMoved) {
            // The offset is in the event's subclass, so the type has to be tested before the cast.
            heard.push_back(
                {e.type(), static_cast<QAccessibleTextCursorEvent&>(e).cursorPosition()});
        } else if (e.type() == QAccessible::TextSelectionChanged) {
            heard.push_back(
                {e.type(), static_cast<QAccessibleTextSelectionEvent&>(e).selectionEnd()});
        }
    });
    QTest::keyClick(&v.View, Qt::Key_Down);
    QTest::keyClick(&v.View, Qt::Key_Right, Qt::ShiftModifier);
    QTest::mouseClick(v.View.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    // The handler refers to locals of this test and must be removed before they go out of scope.
    TTextViewAccessible::SetAnnouncer(nullptr);
    // Down goes from 0 over "abc" and its break to 4. Shift+Right selects 4 to 5 and reports the
    // selection before the caret. The click near the top left corner reports just the caret's move
    // to 0.
    const std::vector<std::pair<QAccessible::Event, int>> expected = {
        {QAccessible::TextCaretMoved, 4},
        {QAccessible::TextSelectionChanged, 5},
        {QAccessible::TextCaretMoved, 5},
        {QAccessible::TextCaretMoved, 0},
    };
    EXPECT_EQ(heard, expected);
}

TEST(TextViewAccessible, ColoursAreTextAttributesInRunsAndTheFlaggedColourIsAnError)
{
    TReadView<TVectorDocument> v(QStringList{QStringLiteral("abcdefghij"), QStringLiteral("xy")});
    // Two touching red spans make one run; the gaps have the text's colour.
    v.Doc.SetColours(0, {{1, 2, clRed}, {3, 2, clRed}, {6, 1, clBlue}});
    // A span is a first column, a length and a colour. Row 1 begins at offset 11, after ten
    // characters and a break, so this one covers 11 to 13.
    v.Doc.SetColours(1, {{0, 2, clRed}});
    v.View.SetFlaggedColour(clRed);
    // The text colour is read from the palette, so the expected string holds under whatever theme
    // the test runs.
    const QColor ink = v.View.palette().color(QPalette::Active, QPalette::Text);
    const QString plain =
        QStringLiteral("color:rgb(%1,%2,%3);").arg(ink.red()).arg(ink.green()).arg(ink.blue());
    const QString red = QStringLiteral("color:rgb(255,0,0);invalid:spelling;");
    const QString blue = QStringLiteral("color:rgb(0,0,255);");
    // Runs do not cross a row's end: the break at 10 is a run of its own although it has the same
    // colour as 7 to 10. Outside the text the attributes are empty, and both ends fall on the
    // nearest end of the text, 13 or 0.
    const struct
    {
        int Offset;
        int Start;
        int End;
        QString Attributes;
    } cases[] = {
        {0, 0, 1, plain},      {1, 1, 5, red},          {4, 1, 5, red},      {5, 5, 6, plain},
        {6, 6, 7, blue},       {9, 7, 10, plain},       {10, 10, 11, plain}, // the break
        {11, 11, 13, red},     {13, 13, 13, QString()},                      // past the end
        {-1, 0, 0, QString()},
    };
    QAccessibleTextInterface* text = v.Text();
    for (const auto& c : cases) {
        // No case expects -1, so a call that leaves either end unset fails.
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->attributes(c.Offset, &start, &end), c.Attributes) << c.Offset;
        EXPECT_EQ(start, c.Start) << c.Offset;
        EXPECT_EQ(end, c.End) << c.Offset;
    }

    // Without a flagged colour, red is only a colour.
    v.View.SetFlaggedColour(std::nullopt);
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->attributes(2, &start, &end), QStringLiteral("color:rgb(255,0,0);"));
}

TEST(TextViewAccessible, TheCaretsCellInAGigabyteDumpHasItsColour)
{
    TReadView<TGeneratedDocument> v(std::int64_t{1} << 26);
    v.View.SetFlaggedColour(clRed);
    // Row r colours cell j red where (r + j) % 3 == 0: this row (2 modulo 3) has cell 1
    // red, cells 2 and 3 blue, cell 4 red again.
    const std::int64_t row = std::int64_t{1} << 25;
    // Column 6 is the first character of cell 2, so the blue run starts at the caret itself.
    v.View.SetSelection({row, 6}, {row, 6});
    QAccessibleTextInterface* text = v.Text();
    const int caret = text->cursorPosition();
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->attributes(caret, &start, &end), QStringLiteral("color:rgb(0,0,255);"));
    EXPECT_EQ(start, caret);
    EXPECT_EQ(end, caret + 6) << "two blue cells make one run";
    // The old value of end is passed as the offset before the call overwrites it, so reading
    // continues where the blue run stopped.
    EXPECT_EQ(text->attributes(end, &start, &end),
              QStringLiteral("color:rgb(255,0,0);invalid:spelling;"));
    // Cell 5 gives (2 + 5) % 3 = 1 and is not red, so the run is one cell of three columns.
    EXPECT_EQ(end - start, 3);
}

TEST(TextViewAccessible, AnAnnouncementIsANotificationThatShowsEachTime)
{
    TReadView<TVectorDocument> v(QStringList{QStringLiteral("abc")});
    QAccessibleInterface* view = v.Iface();
    // Counted before the first announcement, which adds one more child.
    const int widgets = view->childCount();
    std::vector<std::pair<QAccessible::Event, QString>> heard;
    QAccessibleInterface* notice = nullptr;
    TTextViewAccessible::SetAnnouncer([&](QAccessibleEvent& e) {
        QAccessibleInterface* iface = e.accessibleInterface();
        // In a lambda this leaves the handler alone; the test itself goes on.
        ASSERT_NE(iface, nullptr);
        notice = iface->role() == QAccessible::Notification ? iface : notice;
        QString text = iface->text(QAccessible::Name);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // From Qt 6.8 the announcement event carries its message, which is compared instead of the
        // interface's name.
        if (e.type() == QAccessible::Announcement) {
            text = static_cast<QAccessibleAnnouncementEvent&>(e).message();
        }
#endif
        heard.push_back({e.type(), text});
    });
    const QString first = QStringLiteral("アドレス 0x000010 (16)　左 41　右 42");
    const QString second = QStringLiteral("相違はありません");
    TTextViewAccessible::Announce(&v.View, first);
    TTextViewAccessible::Announce(&v.View, second);
    TTextViewAccessible::Announce(&v.View, second);
    TTextViewAccessible::SetAnnouncer(nullptr);

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const QAccessible::Event said = QAccessible::Announcement;
#else
    const QAccessible::Event said = QAccessible::ObjectShow;
#endif
    // One creation, then a name change and an announcement for each of three calls: 1 + 3 * 2 = 7.
    // The notification is made once and used again.
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard[0].first, QAccessible::ObjectCreated);
    // The pairs start at 1, 3 and 5, and just the first carries the first text.
    for (std::size_t i = 1; i < heard.size(); i += 2) {
        const QString& text = i == 1 ? first : second;
        EXPECT_EQ(heard[i], std::make_pair(QAccessible::NameChanged, text));
        EXPECT_EQ(heard[i + 1], std::make_pair(said, text)) << "each text is said, again too";
    }

    // The notification stays the view's last child with the last text.
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(view->childCount(), widgets + 1);
    EXPECT_EQ(view->child(widgets), notice);
    EXPECT_EQ(view->indexOfChild(notice), widgets);
    EXPECT_EQ(notice->parent(), view);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
    EXPECT_EQ(notice->text(QAccessible::Name), second);
    EXPECT_FALSE(notice->state().invisible);
}

} // namespace
