#include "TextViewAccessible.h"
#include "GeneratedDocument.h"
#include "QtTestMain.h"
#include "TextView.h"
#include "VectorDocument.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <class TDoc> struct TReadView
{
    template <class... TArgs>
    explicit TReadView(TArgs&&... args) : Doc(std::forward<TArgs>(args)...), View(&Doc)
    {
        View.resize(400, 300);
        View.show();
        View.setFocus();
        QApplication::processEvents();
    }
    QAccessibleInterface* Iface() { return QAccessible::queryAccessibleInterface(&View); }
    QAccessibleTextInterface* Text() { return Iface()->textInterface(); }

    TDoc Doc;
    TTextView View;
};

TEST(TextViewAccessible, AReaderGetsTheCaretLineAndSelectionOfAGigabyteDump)
{
    TReadView<TGeneratedDocument> v(std::int64_t{1} << 26); // 16-byte lines of 1 GiB
    const std::int64_t row = std::int64_t{1} << 25;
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
    EXPECT_EQ(end - start, 49);
    EXPECT_EQ(text->textBeforeOffset(caret, QAccessible::LineBoundary, &start, &end),
              first + QLatin1Char('\n'));
    EXPECT_EQ(text->textAtOffset(caret, QAccessible::CharBoundary, &start, &end), second.mid(3, 1));
    EXPECT_EQ(text->textAtOffset(caret - 2, QAccessible::WordBoundary, &start, &end),
              second.left(2));

    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(end, caret);
    EXPECT_EQ(text->text(start, end), first.mid(6) + QLatin1Char('\n') + second.left(3));
    EXPECT_LE(text->characterCount(), TTextViewAccessible::kWindowRows * 49);

    // Where the reader sets the caret, the view's caret goes; the character's box on
    // screen leads back to its offset.
    text->setCursorPosition(start + 1);
    EXPECT_EQ(v.View.CaretPos(), (TTextPos{row, 7}));
    EXPECT_EQ(text->selectionCount(), 0);
    const QRect box = text->characterRect(start + 1);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(box.topLeft() + QPoint(1, 1)), start + 1);

    // Far away, the caret's line is read just as well.
    v.View.SetSelection({5, 0}, {5, 0});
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
    EXPECT_EQ(text->textAtOffset(19, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, 19);

    auto* editable = v.Iface()->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->replaceText(9, 12, QStringLiteral("2"));
    editable->insertText(0, QStringLiteral(">"));
    EXPECT_EQ(v.Doc.Rows(), (QStringList{QStringLiteral(">ログ　ウインドウ"),
                                         QStringLiteral("2 words"), QString()}));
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
    TTextViewAccessible::SetAnnouncer(nullptr);
    const std::vector<std::pair<QAccessible::Event, int>> expected = {
        {QAccessible::TextCaretMoved, 4},
        {QAccessible::TextSelectionChanged, 5},
        {QAccessible::TextCaretMoved, 5},
        {QAccessible::TextCaretMoved, 0},
    };
    EXPECT_EQ(heard, expected);
}

} // namespace
