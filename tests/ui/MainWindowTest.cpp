/*
 * Drives Form1 through menu handlers, resizes, splitter drags, and drag and close events sent
 * straight to its widgets, then reads the outcome back from labels, status panels, log, recorded
 * errors and row stores. FormsFixture supplies the form, the temporary folder and the helpers for
 * loading and reading. Loads and drops both end in the same stores, so tests tell files apart by
 * row count or by the comparison verdict. Events that were posted must be flushed before the
 * result is read, which DropOn does for drops and the resize tests do with processEvents.
 */
#include "Application.h"
#include "DropFileTarget.h"
#include "FormsFixture.h"
#include "Memo.h"
#include "Menu.h"
#include "OpenDialog.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "Splitter.h"
#include "StatusBar.h"
#include "TestFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// The caption that marks a side as having no dropped file; reset brings it back, and loading
// through the menu leaves it in place.
const QString kPrompt = QStringLiteral("ここに比較したいファイルをドロップします。");

using MainWindow = FormsFixture;

TEST_F(MainWindow, MenuTreeHasItsCaptionsHintsAndStates)
{
    struct TRow
    {
        // Items are found by position in the tree, so moving or inserting a menu entry changes
        // what each row checks.
        TMenuItem* Item;
        const char16_t* Caption;
        const char16_t* Hint;
        bool Enabled;
    };
    TMainMenu* menu = Form1->MainMenu1;
    const TRow rows[] = {
        {menu->Items(0), u"ファイル(&F)", u"", true},
        {menu->Items(0)->Items(0), u"ファイル（左）を開く(&O)", u"ファイルを設定|比較もとのファイルを設定します。", true},
        {menu->Items(0)->Items(1), u"ファイル（右）を開く", u"ファイル設定|比較先となるファイルを設定します。", true},
        {menu->Items(0)->Items(2), u"-", u"", true},
        {menu->Items(0)->Items(3), u"ファイルアサインをリセットする", u"リセット|ファイル設定を最初からやり直し。", true},
        {menu->Items(0)->Items(4), u"-", u"", true},
        {menu->Items(0)->Items(5), u"終了(&Q)", u"終了|このアプリケーションを終了します。", true},
        {menu->Items(1), u"操作", u"", true},
        {menu->Items(1)->Items(0), u"比較（コンペア）開始", u"", false},
        {menu->Items(2), u"ヘルプ(&H)", u"", true},
        {menu->Items(2)->Items(0), u"バージョン情報...", u"", false},
    };
    ASSERT_EQ(menu->Count(), 3u);
    EXPECT_EQ(menu->Items(0)->Count(), 6u);
    for (const TRow& row : rows) {
        EXPECT_EQ(row.Item->Caption(), QString::fromUtf16(row.Caption));
        EXPECT_EQ(row.Item->Hint(), QString::fromUtf16(row.Hint));
        EXPECT_EQ(row.Item->Enabled(), row.Enabled) << row.Item->Caption().toStdString();
        // Fatal on purpose: the next line dereferences the action, and the item's own state and
        // the action's must agree.
        ASSERT_NE(row.Item->Action(), nullptr);
        EXPECT_EQ(row.Item->Action()->isEnabled(), row.Enabled);
    }
    EXPECT_EQ(Form1->N4, menu->Items(1)->Items(0));
    EXPECT_EQ(Form1->Caption(), QStringLiteral("ラビッカ Ver.0.5"));
}

TEST_F(MainWindow, ResetClearsTheAssignmentAndKeepsTheLog)
{
    // Reset with nothing loaded still writes its word to the first panel, but adds nothing to the
    // log.
    Form1->N6Click();
    EXPECT_EQ(Panel(0), QStringLiteral("ファイルがリセットされました"));
    EXPECT_EQ(Panel(1), QString());
    EXPECT_TRUE(LogMessages().isEmpty());

    // Different patterns on the two sides make the comparison end in a mismatch, which FilesMatch
    // must still hold after the reset.
    Load(1, PatternBytes(40, 1));
    Load(2, PatternBytes(40, 2));
    // Taken before the reset, since the log is to stay the same line for line.
    const QStringList log = LogMessages();
    Form1->DropFileTarget1->Files(); // untouched by the reset
    Form1->N6Click();
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 0);
    EXPECT_EQ(Form1->RichEdit2->Store().Count(), 0);
    // Row 0 no longer exists here, as the count above is 0; a store must answer such an index with
    // the default colour.
    EXPECT_EQ(Form1->RichEdit2->Store().ColourAt(0), clDefault);
    EXPECT_EQ(Form1->Label1->Caption(), kPrompt);
    EXPECT_EQ(Form1->Label2->Caption(), kPrompt);
    EXPECT_EQ(Panel(0), QStringLiteral("ファイルがリセットされました"));
    EXPECT_EQ(Panel(1), QString());
    EXPECT_EQ(Panel(2), QString());
    EXPECT_EQ(Panel(3), QString());
    EXPECT_EQ(LogMessages(), log);
    EXPECT_FALSE(Form1->N4->Enabled());
    EXPECT_FALSE(FilesMatch) << "left as the comparison set it";

    // One file after a reset: the other pane is empty, so nothing is compared, and the
    // reset's word stays until a comparison gives a verdict.
    Load(1, PatternBytes(40, 1));
    // Exactly one more line, the load's own: a comparison would have added to the log or changed
    // the panel.
    EXPECT_EQ(LogMessages().size(), log.size() + 1);
    EXPECT_EQ(Panel(0), QStringLiteral("ファイルがリセットされました"));
    // The same pattern as the left side, so the verdict now is a match and replaces the reset's
    // word.
    Load(2, PatternBytes(40, 1));
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
}

TEST_F(MainWindow, PanesFollowTheWindowsOuterHeight)
{
    Form1->show();
    // resize() takes the size without the frame while the expected values include it, so the
    // difference is measured once the window is shown. For an outer height of 593 the form is
    // resized to 593 - extra.
    const int extra = Form1->frameGeometry().height() - Form1->height();
    struct TRow
    {
        int Outer;
        int Pane;
    };
    // Everything other than the panes takes 178 pixels: 593 - 178 = 415 and 700 - 178 = 522. At
    // 150 the result would be -28, and the pane stops at 0.
    for (const TRow row : {TRow{593, 415}, TRow{700, 522}, TRow{150, 0}}) {
        Form1->resize(Form1->width(), row.Outer - extra);
        QCoreApplication::processEvents();
        EXPECT_EQ(Form1->OuterHeight(), row.Outer);
        EXPECT_EQ(Form1->RichEdit1->height(), row.Pane) << row.Outer;
        EXPECT_EQ(Form1->RichEdit2->height(), row.Pane) << row.Outer;
    }
}

TEST_F(MainWindow, MovingTheLogSplitterUpGivesThePanesLessRoom)
{
    Form1->show();
    const int extra = Form1->frameGeometry().height() - Form1->height();
    // Starts from the outer height at which the panes are 415 high, so the drag's effect can be
    // read as a plain difference.
    Form1->resize(Form1->width(), 593 - extra);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form1->Logmemo->height(), 60);
    TSplitter* bar = Form1->Splitter2;
    const QPoint middle = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, middle);
    QTest::mouseMove(bar, middle - QPoint(0, 20));
    QTest::mouseMove(bar, middle - QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, middle - QPoint(0, 40));
    QCoreApplication::processEvents();
    // The 40 pixels move from the panes to the log: 60 + 40 = 100, and 415 - 40 = 375.
    EXPECT_EQ(Form1->Logmemo->height(), 100);
    EXPECT_EQ(Form1->RichEdit1->height(), 375);
    EXPECT_EQ(Form1->RichEdit2->height(), 375);
}

// A drag that enters, moves and drops on a drop area, as the window system sends it;
// then what the drop started.
bool DropOn(QWidget* area, QMimeData& data, Qt::DropActions actions = Qt::CopyAction)
{
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &move);
    QDropEvent drop(at, actions, &data, {}, {});
    QCoreApplication::sendEvent(area, &drop);
    QCoreApplication::sendPostedEvents(); // the load that the drop starts, once answered
    return drop.isAccepted();
}

TEST_F(MainWindow, DropLoadsOnlyTheFirstFileIntoItsSide)
{
    Form1->show();
    // The ampersand marks a shortcut letter in menu captions, but in a file name it has to reach
    // the label and the log unchanged.
    const QString a = MakeFile(QStringLiteral("a & b.bin"), PatternBytes(20, 1));
    const QString b = MakeFile(QStringLiteral("b.bin"), PatternBytes(40, 2));
    const QString c = MakeFile(QStringLiteral("c.bin"), PatternBytes(60, 3));
    QMimeData three;
    three.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)});
    EXPECT_TRUE(DropOn(Form1->Panel2, three));
    // A drop hands over the system's own form of the path (backslashes on Windows).
    const QString shown = QDir::toNativeSeparators(a);
    EXPECT_EQ(Form1->Label2->Caption(), shown + QStringLiteral("に設定しました。"));
    // 20 bytes fill 2 rows and 40 bytes fill 3, so a count of 2 shows that the first file was
    // loaded and not replaced by a later one.
    EXPECT_EQ(Form1->RichEdit2->Store().Count(), 2);
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 0);
    EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("ファイルを") + shown +
                                         QStringLiteral("に設定しました。")});
    EXPECT_EQ(Form1->Label1->Caption(), kPrompt);
}

TEST_F(MainWindow, DropsThatAreNotFileCopiesAreRefused)
{
    Form1->show();
    const QString a = MakeFile(QStringLiteral("a.bin"), PatternBytes(20, 1));
    QMimeData text;
    // The text is a valid path, yet plain text without URLs does not count as a file.
    text.setText(a);
    EXPECT_FALSE(DropOn(Form1->Panel1, text));
    QMimeData moveOnly;
    moveOnly.setUrls({QUrl::fromLocalFile(a)});
    EXPECT_FALSE(DropOn(Form1->Panel1, moveOnly, Qt::MoveAction));
    // While an operation runs the window is disabled: no second load inside it.
    Form1->SetEnabled(false);
    QMimeData busy;
    busy.setUrls({QUrl::fromLocalFile(a)});
    EXPECT_FALSE(DropOn(Form1->Panel1, busy));
    Form1->SetEnabled(true);
    // Checked once for all three refusals, after the window is enabled again: none may leave a
    // row, a caption or a log line behind.
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 0);
    EXPECT_EQ(Form1->Label1->Caption(), kPrompt);
    EXPECT_TRUE(LogMessages().isEmpty());
}

TEST_F(MainWindow, DroppedFolderSetsTheLabelThenFailsInTheLoad)
{
    Form1->show();
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(FDir.path())});
    DropOn(Form1->Panel1, folder);
    const QString shown = QDir::toNativeSeparators(FDir.path());
    // The label is set before the load is tried, so it names the folder even though opening it
    // fails.
    EXPECT_EQ(Form1->Label1->Caption(), shown + QStringLiteral("に設定しました。"));
    EXPECT_EQ(RecordedErrors(), QStringList{QStringLiteral("ラビッカ|ファイル ") + shown +
                                            QStringLiteral(" は開けません.")});
    // A load that ends in an error must still give the window back, or no further drop would be
    // taken.
    EXPECT_TRUE(Form1->Enabled());
}

TEST_F(MainWindow, OpenCommandsRememberTheirOwnNamesAndLeaveTheLabels)
{
    const QString a = MakeFile(QStringLiteral("left.bin"), PatternBytes(20, 1));
    const QString b = MakeFile(QStringLiteral("right.bin"), PatternBytes(20, 2));
    QStringList startedWith;
    QString answer;
    // Stands in for the modal dialog: it notes the name the dialog opens with, then answers with a
    // file or, when the answer is empty, cancels. It captures locals by reference, so the previous
    // executor has to be back before the test returns.
    const auto previous = TOpenDialog::SetExecutor([&](TOpenDialog& dialog) {
        startedWith.append(dialog.FileName());
        if (answer.isEmpty()) {
            return false;
        }
        dialog.SetFileName(answer);
        return true;
    });
    answer = a;
    Form1->Open1Click();
    answer = b;
    Form1->N2Click();
    answer.clear();
    Form1->Open1Click(); // cancelled: nothing happens
    Form1->N2Click();
    TOpenDialog::SetExecutor(previous);

    // The third call starts with the left file although the right one was chosen last, so each
    // command keeps its own name. A cancelled dialog loses neither.
    EXPECT_EQ(startedWith, (QStringList{QString(), QString(), a, b}));
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 2);
    EXPECT_EQ(Form1->Label1->Caption(), kPrompt);
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。"));
}

TEST_F(MainWindow, ClosingByTheMenuOrTheFrameRunsFormCloseAndNeverDuringAnOperation)
{
    Form1->show();
    ASSERT_EQ(Form1->DropFileTarget1->Areas().size(), 1u);
    Form1->SetEnabled(false); // as during an operation
    // A close event starts out accepted, so a refusal here can only come from the form's handling
    // of it.
    QCloseEvent held;
    QCoreApplication::sendEvent(Form1, &held);
    EXPECT_FALSE(held.isAccepted()) << "the windows do not go from under an operation";
    Form1->SetEnabled(true); // the operation has wound up: the refused request is gone
    // A close that had been queued for later would run in these two calls and hide the form.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(Form1->DropFileTarget1->Areas().size(), 1u);

    Form1->show();
    Form1->FormCreate();
    Form1->Exit1Click();
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(Form1->DropFileTarget1->Areas().empty());
    EXPECT_TRUE(Form1->DropFileTarget2->Areas().empty());

    Form1->show();
    // The menu close emptied both area lists, so the form is shown and set up again before the
    // second way of closing is tried.
    Form1->FormCreate();
    QCloseEvent frame;
    QCoreApplication::sendEvent(Form1, &frame);
    // The event is sent without QWidget::close() around it, so acceptance is what counts here, not
    // visibility.
    EXPECT_TRUE(frame.isAccepted());
    EXPECT_TRUE(Form1->DropFileTarget2->Areas().empty());
}

} // namespace
