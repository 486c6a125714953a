// Undo and redo through the real views: the keys, what makes one step, and where the
// selection goes.
#include "Memo.h"
#include "RichEdit.h"
#include "SeenText.h"
#include "ShownView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// One fixed time for the log entries, so that the expected row can be built from the same stamp.
const TLogStamp kUndoStamp{2010, 3, 5, 9, 7, 2};

// A snapshot held by value: a state taken before an edit can still be compared after the document
// has changed.
TSeenText Seen(const TTextView& view)
{
    return SeenText(view.Document());
}

// A pane of a few dump lines, coloured as a comparison leaves them.
struct TUndoPane
{
    explicit TUndoPane(int lines = 4)
    {
        std::array<std::uint8_t, 16> bytes{};
        for (int i = 0; i < lines; ++i) {
            // Row i repeats the byte 0x30 + i, so no two rows read alike: row 1 starts with "31 ",
            // and column 3 is just past its first cell.
            bytes.fill(static_cast<std::uint8_t>(0x30 + i));
            Pane.Store().AddDump(bytes.data(), 16);
            // The mask differs from row to row too (0x00FF00F0 for row 0, 0x00FF00F1 for row 1),
            // which tells a row's own colours from its neighbour's.
            Pane.Store().SetCellMask(i, TCellMask{0x00FF00F0u ^ static_cast<std::uint32_t>(i)});
        }
        Show(Pane);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&Pane, key, mods);
    }
    TRichEdit Pane;
};

TEST(Undo, ATypingRunIsUndoneAtOnceAndRedoneByEitherKey)
{
    TUndoPane p;
    const TSeenText loaded = Seen(p.Pane);
    p.Pane.SetSelection({1, 3}, {1, 3});
    QTest::keyClicks(&p.Pane, QStringLiteral("abc"));
    const TSeenText typed = Seen(p.Pane);
    ASSERT_EQ(p.Pane.Store().Line(1).left(6), QStringLiteral("31 abc"));

    p.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Seen(p.Pane), loaded) << "the three characters go in one step, colours back";
    EXPECT_NE(p.Pane.Store().DumpBytes(1), nullptr) << "the line is an untouched dump line again";
    EXPECT_EQ(p.Pane.CaretPos(), (TTextPos{1, 3}));
    // Nothing is left to undo after a single Ctrl+Z, which shows that the three keys were recorded
    // as one step and not three.
    EXPECT_FALSE(p.Pane.CanUndo());

    p.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Seen(p.Pane), typed);
    EXPECT_EQ(p.Pane.CaretPos(), (TTextPos{1, 6}));
    p.Key(Qt::Key_Z, Qt::ControlModifier);
    p.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Seen(p.Pane), typed);
    EXPECT_FALSE(p.Pane.CanRedo());

    // A caret move ends the run, even back to where it was; so does a line break.
    p.Key(Qt::Key_Left);
    p.Key(Qt::Key_Right);
    QTest::keyClicks(&p.Pane, QStringLiteral("d"));
    p.Key(Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(&p.Pane, QStringLiteral("e"));
    // Three steps lie above the first run: "d", the line break and "e". Had "d" joined "abc", the
    // third undo would end at the loaded text instead of the typed one.
    p.Key(Qt::Key_Z, Qt::ControlModifier);
    p.Key(Qt::Key_Z, Qt::ControlModifier);
    p.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Seen(p.Pane), typed);
}

// Each of these is one step, undone with the text it took out selected again.
TEST(Undo, APasteACutADeleteAndACommitAreOneStepEach)
{
    const struct
    {
        const char* Name;
        std::function<void(TRichEdit&)> Act;
    } actions[] = {
        {"paste", [](TRichEdit& v) {
             QGuiApplication::clipboard()->setText(QStringLiteral("x\ny\nz"));
             QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
         }},
        {"cut", [](TRichEdit& v) { QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier); }},
        {"delete", [](TRichEdit& v) { QTest::keyClick(&v, Qt::Key_Delete); }},
        {"backspace", [](TRichEdit& v) { QTest::keyClick(&v, Qt::Key_Backspace); }},
        {"input method", [](TRichEdit& v) {
             // The commit is sent straight to the view as an event, so the case needs no input
             // method running.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("日本"));
             QApplication::sendEvent(&v, &commit);
         }},
        {"menu's delete", [](TRichEdit& v) { v.InsertText(QString()); }},
    };
    for (const auto& a : actions) {
        // A fresh pane for each action starts with no undo history, so the CanUndo check below
        // counts this action's steps alone.
        TUndoPane p;
        const TSeenText before = Seen(p.Pane);
        // The selection starts and ends inside rows and covers row 1 whole, so the undo has to
        // split joined text into rows again and bring back their colours.
        p.Pane.SetSelection({0, 5}, {2, 7});
        a.Act(p.Pane);
        const TSeenText after = Seen(p.Pane);
        // An action that did nothing would pass the undo comparison below without testing
        // anything.
        ASSERT_NE(after, before) << a.Name;
        p.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Seen(p.Pane), before) << a.Name;
        EXPECT_EQ(p.Pane.AnchorPos(), (TTextPos{0, 5})) << a.Name;
        EXPECT_EQ(p.Pane.CaretPos(), (TTextPos{2, 7})) << a.Name;
        EXPECT_FALSE(p.Pane.CanUndo()) << a.Name;
        p.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Seen(p.Pane), after) << a.Name;
    }
}

TEST(Undo, TheLogUndoesEditsAboveEntriesAddedSince)
{
    TMemo memo;
    memo.Store().Append(kUndoStamp, QStringLiteral("ファイルを開きました"));
    Show(memo);
    const TSeenText logged = Seen(memo);
    memo.SetSelection({1, 0}, {1, 4});
    QTest::keyClicks(&memo, QStringLiteral("ab"));
    // The two Backspaces take out "ab" but not the four characters the typing replaced; those come
    // back only with the second undo.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    memo.Store().AppendRecord(kUndoStamp, TLogKind::CompareStart);
    // Lets work queued by the edits and the append run before the undo keys arrive.
    QApplication::processEvents();

    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier); // the two Backspaces
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier); // the typing over the selection
    TSeenText expected = logged;
    // The added entry is expected just before the last row, so the edited row 1 keeps its index
    // and the selection returns to the same positions.
    expected.Rows.insert(expected.Rows.end() - 1,
                         StampText(kUndoStamp) + QStringLiteral("比較を開始します。"));
    expected.Colours.emplace_back();
    expected.Dump.push_back(false);
    EXPECT_EQ(Seen(memo), expected);
    EXPECT_EQ(memo.AnchorPos(), (TTextPos{1, 0}));
    EXPECT_EQ(memo.CaretPos(), (TTextPos{1, 4}));
    EXPECT_FALSE(memo.CanUndo());
}

} // namespace
