/*
 * Checks what assistive technology gets from the status bar: a node whose children are one label
 * per panel in order, followed by the size grip. The single test fills and shows a bar, then
 * compares each label's role, name, text and rectangle with a table. Last it changes a panel's
 * text and reads it back through the same tree.
 */
#include "QtTestMain.h"
#include "StatusBar.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(StatusBarAccessible, EachPanelIsALabelWithItsNameAndItsText)
{
    TStatusBar bar;
    // The third panel starts at 200 + 150 = 350, the offset checked after the loop.
    bar.SetPanelWidths({200, 150, 100});
    bar.SetPanelName(0, QStringLiteral("比較結果"));
    bar.SetPanelName(1, QStringLiteral("左のファイルのサイズ"));
    bar.SetPanelText(1, QStringLiteral("File1:Size=1234Byte"));
    bar.resize(600, 18);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::StatusBar);
    ASSERT_EQ(iface->childCount(), 4) << "three panels, then the size grip";
    EXPECT_EQ(iface->child(3)->role(), QAccessible::Grip);
    EXPECT_EQ(iface->indexOfChild(iface->child(3)), 3);

    const struct
    {
        QString Name;
        QString Text;
    } panels[] = {
        {QStringLiteral("比較結果"), QString()},
        {QStringLiteral("左のファイルのサイズ"), QStringLiteral("File1:Size=1234Byte")},
        {QString(), QString()},
    };
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* panel = iface->child(i);
        ASSERT_NE(panel, nullptr) << i;
        EXPECT_EQ(panel, iface->child(i)) << "made once";
        EXPECT_EQ(iface->indexOfChild(panel), i);
        EXPECT_EQ(panel->parent(), iface);
        EXPECT_EQ(panel->role(), QAccessible::StaticText);
        EXPECT_EQ(panel->text(QAccessible::Name), panels[i].Name) << i;
        QAccessibleTextInterface* text = panel->textInterface();
        ASSERT_NE(text, nullptr);
        // Offsets 0 to characterCount() cover the whole text; for the third panel that is the
        // empty range 0 to 0.
        EXPECT_EQ(text->text(0, text->characterCount()), panels[i].Text) << i;
        EXPECT_TRUE(iface->rect().contains(panel->rect())) << i;
    }
    // The last panel reaches to the bar's end; the text follows the panel.
    EXPECT_EQ(iface->child(2)->rect().left(), iface->rect().left() + 350);
    bar.SetPanelText(0, QStringLiteral("２つのファイルは不一致です。"));
    QAccessibleTextInterface* verdict = iface->child(0)->textInterface();
    // An end of -1 reads up to the end of the text.
    EXPECT_EQ(verdict->text(0, -1), QStringLiteral("２つのファイルは不一致です。"));
}

} // namespace
