// Undo and redo in the main window: a whole loaded dump deleted and given back, the
// history forgotten where a load, a comparison or the reset redo a pane, and the two
// entries at the top of the context menus.

#include "Application.h"
#include "ContextMenu.h"
#include "DiffNavigator.h"
#include "Memo.h"
#include "RichEdit.h"
#include "SeenText.h"
#include "ShownForms.h"
#include "TestFiles.h"

#include <QTest>

namespace {

// Simulated key presses, triggered menu actions and direct calls change the panes and the log, and
// each test then checks the undo state. Type makes the small edits that give a view something to
// undo. Whole contents are compared through SeenText snapshots taken before an edit, while CanUndo
// or a freshly built menu tells whether a step is left. The tests depend on order: an edit must
// come before the load or reset that is expected to drop it.
class UndoWindow : public ShownForms
{
protected:
    static void Type(TTextView* view, const QString& text)
    {
        view->setFocus();
        QTest::keyClicks(view, text);
    }
};

TEST_F(UndoWindow, SelectAllAndDeleteOnAComparedPaneIsUndoneToTheExactDumpAndColours)
{
    // 4807 bytes make 300 full dump lines and one of 7 bytes.
    const QByteArray left = PatternBytes(16 * 300 + 7, 5);
    QByteArray right = left;
    // XOR with a nonzero value guarantees a difference: byte 100 falls in row 6 (100 / 16) and
    // byte 2000 in row 125, so the snapshot holds rows coloured by the comparison.
    right[100] = static_cast<char>(right[100] ^ 1);
    right[2000] = static_cast<char>(right[2000] ^ 0x40);
    Load(1, left);
    Load(2, right);
    TRichEdit* pane = Form1->RichEdit2;
    const TSeenText compared = SeenText(pane->Store());
    // The 301 dump lines plus the empty row after the last line break.
    ASSERT_EQ(compared.Rows.size(), 302u);

    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_Delete);
    // Without this check the comparison after the undo would also pass if nothing had been
    // deleted.
    ASSERT_EQ(pane->Store().TextLength(), 0);
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SeenText(pane->Store()), compared) << "every line, colour and dump line back";
    // Undo also restores the selection, from the start of the text to column 0 of the empty last
    // row, index 301.
    EXPECT_EQ(pane->AnchorPos(), (TTextPos{}));
    EXPECT_EQ(pane->CaretPos(), (TTextPos{301, 0}));

    // A second round shows that redo deletes everything again and leaves a step that undo can take
    // back.
    QTest::keyClick(pane, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(pane->Store().TextLength(), 0);
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SeenText(pane->Store()), compared);
}

TEST_F(UndoWindow, ALoadAComparisonAndTheResetForgetTheEditsOfThePanesTheyRedo)
{
    TRichEdit* left = Form1->RichEdit1;
    TRichEdit* right = Form1->RichEdit2;
    Load(1, PatternBytes(64, 1));
    Type(left, QStringLiteral("a"));
    Load(2, PatternBytes(64, 2)); // loaded and compared: only the right pane is redone
    EXPECT_TRUE(left->CanUndo());
    EXPECT_FALSE(right->CanUndo());

    // Gives the right pane an edit to lose; the left one still has its "a".
    Type(right, QStringLiteral("b"));
    Load(1, PatternBytes(64, 3)); // the left pane loaded, the right one coloured afresh
    EXPECT_FALSE(left->CanUndo());
    EXPECT_FALSE(right->CanUndo());

    Type(left, QStringLiteral("c"));
    Type(right, QStringLiteral("d"));
    Type(Form1->Logmemo, QStringLiteral("e"));
    Form1->N6Click();
    EXPECT_FALSE(left->CanUndo());
    EXPECT_FALSE(right->CanUndo());
    EXPECT_TRUE(Form1->Logmemo->CanUndo()) << "the reset leaves the log as it is";
}

TEST_F(UndoWindow, ContextMenusBeginWithUndoAndRedoEnabledWhereTheyApply)
{
    // The text, shortcut and state of the first three entries.
    const auto top = [](TTextView* view) {
        // An entry's enabled state is read from a newly built menu, so each check builds its own
        // and deletes it once the texts are copied out.
        TContextMenu* menu = Form1->Navigator()->BuildMenu(view);
        QStringList out;
        for (QAction* a : menu->actions().mid(0, 3)) {
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + u' ' + a->shortcut().toString() +
                                           (a->isEnabled() ? QString() : QStringLiteral(" off")));
        }
        delete menu;
        return out;
    };
    const QStringList none{QStringLiteral("元に戻す(&U) Ctrl+Z off"),
                           QStringLiteral("やり直し(&R) Ctrl+Y off"), QStringLiteral("-")};
    for (TTextView* view :
         {static_cast<TTextView*>(Form1->RichEdit1), static_cast<TTextView*>(Form1->Logmemo)}) {
        EXPECT_EQ(top(view), none);
        const TSeenText before = SeenText(view->Document());
        Type(view, QStringLiteral("xy"));
        EXPECT_EQ(top(view), (QStringList{QStringLiteral("元に戻す(&U) Ctrl+Z"),
                                          QStringLiteral("やり直し(&R) Ctrl+Y off"),
                                          QStringLiteral("-")}));
        TContextMenu* menu = Form1->Navigator()->BuildMenu(view);
        // One undo takes back both typed letters, so "x" and "y" form a single step.
        menu->actions().at(0)->trigger();
        delete menu;
        EXPECT_EQ(SeenText(view->Document()), before);
        EXPECT_EQ(top(view), (QStringList{QStringLiteral("元に戻す(&U) Ctrl+Z off"),
                                          QStringLiteral("やり直し(&R) Ctrl+Y"),
                                          QStringLiteral("-")}));
        menu = Form1->Navigator()->BuildMenu(view);
        menu->actions().at(1)->trigger();
        delete menu;
        EXPECT_NE(SeenText(view->Document()), before);
        EXPECT_EQ(top(view)[1], QStringLiteral("やり直し(&R) Ctrl+Y off"));
    }
}

} // namespace
