/*
 * Drives a log memo on the screen with appended entries, a wheel turn and key strokes, and checks
 * which row ends up on top. Entries go in through the memo's Store, pending events are run, and
 * TopRow is then compared with the last top row that the Layout works out for the viewport's
 * height. The last test turns to editing and needs only the text a new memo already holds.
 */
#include "Memo.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

const TLogStamp kStamp{2010, 3, 5, 9, 7, 2};

struct TShownMemo
{
    TShownMemo()
    {
        Memo.resize(400, 60); // the window's log: a few lines high
        Memo.show();
        QApplication::processEvents();
    }
    // One wheel notch up (an angle of 120), sent to the viewport, where a scroll area takes its
    // wheel events.
    void WheelUp()
    {
        QWheelEvent e(QPointF(20, 20), Memo.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Memo.viewport(), &e);
    }
    // Worked out from layout and document, not read from the scroll bar, so TopRow is checked
    // against a separate figure.
    std::int64_t LastTop() const
    {
        return Memo.Layout().MaxTopRow(Memo.Document(), Memo.viewport()->height());
    }
    TMemo Memo;
};

TEST(Memo, FollowsTheNewestEntryUntilTheUserScrollsAway)
{
    TShownMemo m;
    for (std::int64_t line = 0; line < 200'000; ++line) {
        m.Memo.Store().AppendRecord(kStamp, TLogKind::LineAgree, line);
    }
    QApplication::processEvents();
    ASSERT_GT(m.LastTop(), 199'000);
    EXPECT_EQ(m.Memo.TopRow(), m.LastTop());
    EXPECT_EQ(m.Memo.verticalScrollBar()->value(), m.Memo.verticalScrollBar()->maximum());

    m.WheelUp();
    const std::int64_t away = m.Memo.TopRow();
    EXPECT_LT(away, m.LastTop());
    m.Memo.Store().Append(kStamp, QStringLiteral("比較終了しました。"));
    QApplication::processEvents();
    EXPECT_EQ(m.Memo.TopRow(), away);

    QTest::keyClick(&m.Memo, Qt::Key_End, Qt::ControlModifier); // back to the end
    m.Memo.Store().Append(kStamp, QStringLiteral("比較を開始します。"));
    QApplication::processEvents();
    EXPECT_EQ(m.Memo.TopRow(), m.LastTop());
}

TEST(Memo, FilledBeforeItIsFirstLaidOutItStillOpensAtTheEnd)
{
    TMemo memo;
    for (int i = 0; i < 50; ++i) {
        memo.Store().Append(kStamp, QStringLiteral("ファイルを/tmp/とても長い名前のファイル名/"
                                                   "sample.binに設定しました。"));
    }
    // Runs the events while the memo is still hidden and has no size of its own, so the end must
    // still be found when it is laid out later.
    QApplication::processEvents();
    memo.resize(400, 60);
    memo.show();
    QApplication::processEvents();
    const std::int64_t lastTop =
        memo.Layout().MaxTopRow(memo.Document(), memo.viewport()->height());
    ASSERT_GT(lastTop, 40);
    EXPECT_EQ(memo.TopRow(), lastTop);
}

TEST(Memo, WrapsAndTakesEnterAsALineBreak)
{
    TShownMemo m;
    EXPECT_TRUE(m.Memo.WordWrap());
    EXPECT_TRUE(m.Memo.WantReturns());
    const std::int64_t rows = m.Memo.Store().RowCount();
    // Both ends are equal, so this is a bare caret behind column 10: Enter leaves ten characters
    // in row 0 and puts the caret at the start of row 1.
    m.Memo.SetSelection({0, 10}, {0, 10});
    QTest::keyClick(&m.Memo, Qt::Key_Return);
    EXPECT_EQ(m.Memo.Store().RowCount(), rows + 1);
    EXPECT_EQ(m.Memo.Store().RowText(0), QStringLiteral("**********"));
    EXPECT_EQ(m.Memo.CaretPos(), (TTextPos{1, 0}));
}

} // namespace
