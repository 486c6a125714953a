/*
 * Drives the two progress dialogs, Form2 for loading and Form3 for comparing, through real clicks,
 * keys and window events. The tests read the result from whether a dialog is still showing and
 * from the log, where a cancel by Form2's button leaves an entry and one on Form3 leaves none.
 * Both dialogs start hidden, so a test shows one before acting on it, or runs a load that does so.
 * The last test checks the progress bar on its own.
 */
#include "FormsFixture.h"
#include "Application.h"
#include "Exception.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "TestFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <functional>

namespace {

using Dialogs = FormsFixture;

TEST_F(Dialogs, DesignedCaptionsPlacesAndControls)
{
    EXPECT_EQ(Form2->Caption(), QStringLiteral("Now We're Opening..."));
    EXPECT_EQ(Form3->Caption(), QStringLiteral("比較しています..."));
    EXPECT_EQ(Form2->pos(), QPoint(301, 209));
    EXPECT_EQ(Form2->size(), QSize(297, 132));
    EXPECT_EQ(Form3->pos(), QPoint(403, 313));
    EXPECT_EQ(Form2->ProgressBar1->geometry(), QRect(24, 48, 249, 17));
    EXPECT_EQ(Form2->Button1->geometry(), QRect(104, 88, 75, 25));
    EXPECT_EQ(Form2->Button1->text(), QStringLiteral("中止"));
    EXPECT_EQ(Form3->Button1->geometry(), QRect(123, 88, 75, 25));
    EXPECT_EQ(Form3->Button1->text(), QStringLiteral("中止(&Q)"));
    EXPECT_EQ(Form3->ProgressBar1->geometry(), QRect(24, 64, 273, 17));
    EXPECT_EQ(Form3->Label1->Caption(), QStringLiteral("比較中．．．．"));
    EXPECT_FALSE(Form2->Showing());
    EXPECT_FALSE(Form3->Showing());
    // Neither title bar offers a close button or a system menu, so the stop button is the dialog's
    // own visible way out.
    for (TForm* dialog : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)}) {
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowSystemMenuHint);
    }
}

TEST_F(Dialogs, StopButtonsHideTheirDialogAndOnlyTheLoadLogsIt)
{
    Form2->Show();
    Form2->Button1->click();
    EXPECT_FALSE(Form2->Showing());
    EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("操作はユーザーにより取り消されました。")});
    Form3->Show();
    // Qt matches an accelerator only in the active window, so Alt+Q sent before activation could
    // be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form3));
    QTest::keyClick(Form3, Qt::Key_Q, Qt::AltModifier);
    // An accelerator clicks the button the way a mouse does, after a short animation.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Form3->Showing(); }, 2000)) << "alt q";
    Form3->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form3));
    // Plain Q goes to the button itself and hides the dialog within the key event, so this check
    // needs no wait.
    QTest::keyClick(Form3->Button1, Qt::Key_Q);
    EXPECT_FALSE(Form3->Showing()) << "plain q";
    // Still the one entry from Form2: neither stop of Form3 added another.
    EXPECT_EQ(LogMessages().size(), 1);
}

TEST_F(Dialogs, EscapeStopsNothingAndACloseFromOutsideStopsWithoutAnEntry)
{
    struct TRow
    {
        const char* What;
        TForm* Dialog;
        std::function<void()> Act;
        bool Stops;
    };
    // The event goes to the QWindow and not through Close(), which the program itself uses. That
    // window exists only once the dialog has been shown, so Show must come before Act.
    const auto closeFromOutside = [](TForm* dialog) {
        QCloseEvent close; // as the window system delivers a window manager's close
        QCoreApplication::sendEvent(dialog->windowHandle(), &close);
    };
    const TRow rows[] = {
        {"Enter on Form2", Form2, [] { QTest::keyClick(Form2, Qt::Key_Return); }, false},
        {"Escape on Form2's button", Form2,
         [] { QTest::keyClick(Form2->Button1, Qt::Key_Escape); }, false},
        {"Escape on Form2", Form2, [] { QTest::keyClick(Form2, Qt::Key_Escape); }, false},
        {"Escape on Form3's button", Form3,
         [] { QTest::keyClick(Form3->Button1, Qt::Key_Escape); }, false},
        {"Escape on Form3", Form3, [] { QTest::keyClick(Form3, Qt::Key_Escape); }, false},
        {"Form2 closed from outside", Form2, [&] { closeFromOutside(Form2); }, true},
        {"Form3 closed from outside", Form3, [&] { closeFromOutside(Form3); }, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        row.Dialog->Show();
        row.Act();
        EXPECT_EQ(row.Dialog->Showing(), !row.Stops);
        // Hides the dialogs that stayed open, so each row starts from a hidden one.
        row.Dialog->Close();
    }
    // Only Form2's stop button writes the cancel entry; the program's own close is no cancel.
    EXPECT_TRUE(LogMessages().isEmpty());
}

TEST_F(Dialogs, EscapeLeavesARunningLoadGoing)
{
    // Presses Escape from inside the load, whenever events are pumped while Form2 is up.
    Application->SetOnPump([&] {
        if (Form2->Showing()) {
            QTest::keyClick(Form2->Button1, Qt::Key_Escape);
        }
    });
    Load(1, PatternBytes(1000, 1));
    // 1000 bytes are 62 full lines of 16 and one of 8, so 63 lines mean the load ran to its end.
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 63);
    EXPECT_EQ(LogMessages().size(), 1) << "only the file's entry";
}

TEST_F(Dialogs, ProgressBarTakesAnyPositionAndRefusesAMaxBelowMin)
{
    TProgressBar* bar = Form2->ProgressBar1;
    // Position 16 lies beyond a Max of 0 and is kept as given, not clamped.
    bar->SetMax(0);
    bar->SetPosition(16);
    EXPECT_EQ(bar->Position(), 16);
    // 5 << 30 does not fit in 32 bits, hence the int64_t operand.
    bar->SetMax(std::int64_t{5} << 30);
    EXPECT_EQ(bar->Max(), std::int64_t{5} << 30);
    try {
        bar->SetMax(-1);
        FAIL() << "a Max below Min was taken";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("プロパティ TProgressBar の範囲を超えています"));
    }
    // The refused call must leave the earlier Max in place.
    EXPECT_EQ(bar->Max(), std::int64_t{5} << 30);
    // Half of Max, so the bar, which scales positions to kSteps, shows half its steps.
    bar->SetPosition(std::int64_t{5} << 29);
    EXPECT_EQ(bar->ShownValue(), TProgressBar::kSteps / 2);
}

} // namespace
