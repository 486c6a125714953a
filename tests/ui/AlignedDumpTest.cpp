// The aligned dump of 相違の一覧 through the program's windows: a pair with an inserted
// block and a deleted one, the gap on the side that lacks the bytes and the equal rows
// lined up after it, F6 and Shift+F6 between the hunks with the list following, the list
// following a scroll of the dump, a chosen row moving the dump, the overview strip's
// click and mark, an address of the right file, the copy, and what a screen reader reads.

#include "AlignedDump.h"
#include "AlignRows.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "DumpFormat.h"
#include "InputDialog.h"
#include "ListView.h"
#include "OverviewStrip.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "RowView.h"
#include "ShownForms.h"
#include "TestFiles.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr int kDeadlineMs = 30000;
constexpr int kInsertAt = 0x305;
constexpr int kInserted = 40;
constexpr int kDeleteAt = 0x900;
constexpr int kDeleted = 3;

class AlignedDump : public ShownForms
{
protected:
    void SetUp() override
    {
        ShownForms::SetUp();
        FLeft = PatternBytes(16 * 300, 5);
        FRight = FLeft;
        FRight.remove(kDeleteAt, kDeleted);
        FRight.insert(kInsertAt, PatternBytes(kInserted, 77));
        Load(1, FLeft);
        Load(2, FRight);
        QTest::keyClick(Form1->RichEdit2, Qt::Key_L, Qt::ControlModifier);
        FList = Form1->DiffList();
        ASSERT_NE(FList, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return FList->Current(); }, kDeadlineMs));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FList));
        FDump = FList->Aligned;
        ASSERT_EQ(FDump->Rows().HunkCount(), 2);
        ASSERT_EQ(FDump->Rows().HunkAt(0).Kind, THunk::TKind::Insert);
        ASSERT_EQ(FDump->Rows().HunkAt(1).Kind, THunk::TKind::Delete);
    }

    QString Line(std::int64_t row)
    {
        FDump->View->SetCurrentRow(row);
        return FDump->SelectedText().trimmed();
    }

    QByteArray FLeft;
    QByteArray FRight;
    TDiffListForm* FList = nullptr;
    TAlignedDump* FDump = nullptr;
};

TEST_F(AlignedDump, AnInsertionShowsAGapAndTheEqualRowsLineUpAfterIt)
{
    const TAlignRows& rows = FDump->Rows();
    const THunk& insert = rows.HunkAt(0);
    const std::int64_t first = rows.HunkFirstRow(0);
    const TAlignRow gap = rows.Row(first);
    EXPECT_EQ(gap.Kind, TAlignRowKind::Insert);
    EXPECT_EQ(gap.LeftCount, 0);
    EXPECT_EQ(gap.LeftPos, insert.LeftPos);
    EXPECT_EQ(gap.RightPos, insert.RightPos);
    // The left cells are gaps and the mark says "+", the right ones the inserted bytes.
    const QString line = Line(first);
    EXPECT_TRUE(line.contains(QStringLiteral("-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" + "))) << line.toStdString();

    // After the hunk both sides show the same bytes, each at its own file's address.
    const std::int64_t after = first + (insert.RightLen + 15) / 16;
    const TAlignRow equal = rows.Row(after);
    ASSERT_EQ(equal.Kind, TAlignRowKind::Equal);
    EXPECT_EQ(equal.LeftPos, insert.LeftPos);
    EXPECT_EQ(equal.RightPos, insert.RightPos + insert.RightLen);
    const QStringList sides = Line(after).split(QStringLiteral(" = "));
    ASSERT_EQ(sides.size(), 2);
    EXPECT_EQ(sides[0].mid(8), sides[1].mid(8)) << Line(after).toStdString();
    EXPECT_TRUE(sides[0].startsWith(AddressText(equal.LeftPos)));
    EXPECT_TRUE(sides[1].startsWith(AddressText(equal.RightPos)));

    // A screen reader hears the gap as a gap, with both addresses.
    FDump->ShowHunk(0);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(FDump->View);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("整列表示"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(FList->List)->text(QAccessible::Name),
              QStringLiteral("相違の一覧"));
    QAccessibleInterface* item = view->focusChild();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text(QAccessible::Name)
                    .startsWith(QStringLiteral("挿入　左 %1 空き 16 バイト　右 %2 ")
                                    .arg(AddressText(gap.LeftPos), AddressText(gap.RightPos))))
        << item->text(QAccessible::Name).toStdString();
}

TEST_F(AlignedDump, F6StepsBetweenHunksAndTheListAndPanesFollow)
{
    const TAlignRows& rows = FDump->Rows();
    FDump->View->setFocus();
    FDump->View->SetCurrentRow(0);
    struct TStep
    {
        Qt::KeyboardModifiers Modifiers;
        int Hunk;
        const char* Wrapped; // what the list says of a step round the end, or nothing
    };
    for (const TStep& step : {TStep{Qt::NoModifier, 0, nullptr}, TStep{Qt::NoModifier, 1, nullptr},
                              TStep{Qt::NoModifier, 0, "先頭に戻りました"},
                              TStep{Qt::ShiftModifier, 1, "末尾に戻りました"}}) {
        QTest::keyClick(FDump->View, Qt::Key_F6, step.Modifiers);
        if (step.Wrapped != nullptr) {
            EXPECT_EQ(FList->Status->Caption(), QString::fromUtf8(step.Wrapped));
        }
        EXPECT_EQ(FDump->View->CurrentRow(), rows.HunkFirstRow(step.Hunk));
        EXPECT_EQ(FList->List->CurrentRow(), step.Hunk);
        EXPECT_EQ(Form1->RichEdit2->CaretPos().Row, rows.HunkAt(step.Hunk).RightPos / 16);
    }

    // The user's scroll: the list takes the hunk at the dump's top.
    FDump->View->verticalScrollBar()->setValue(static_cast<int>(rows.HunkFirstRow(0)));
    EXPECT_EQ(FList->List->CurrentRow(), 0);
    FDump->View->verticalScrollBar()->setValue(static_cast<int>(rows.HunkFirstRow(1)));
    EXPECT_EQ(FList->List->CurrentRow(), 1);

    // Choosing a row of the list brings the dump to its hunk.
    FList->List->setFocus();
    FList->List->SetCurrentRow(1);
    QTest::keyClick(FList->List, Qt::Key_Up);
    EXPECT_EQ(FDump->View->CurrentRow(), rows.HunkFirstRow(0));
    EXPECT_LE(FDump->View->Top(), rows.HunkFirstRow(0));
    EXPECT_GT(FDump->View->Top() + FDump->View->PageRows(), rows.HunkFirstRow(0));
}

TEST_F(AlignedDump, TheOverviewClickScrollsThereAndTheMarkFollows)
{
    TOverviewStrip* strip = FDump->Strip;
    ASSERT_GT(strip->height(), 20);
    const auto before = strip->MarkRows();
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, strip->height() - 2));
    EXPECT_EQ(FDump->View->Top(), FDump->View->MaxTop());
    const auto after = strip->MarkRows();
    EXPECT_GT(after.first, before.first);
    EXPECT_GE(after.second, strip->height() - 2);
    EXPECT_TRUE(strip->accessibleDescription().endsWith(QStringLiteral("–100%")))
        << strip->accessibleDescription().toStdString() << ": a reader hears where it stands";
    // The strip shows each hunk where it lies in its kind's colour (an insertion green,
    // a deletion orange), and the equal stretches in another.
    strip->MakeColours();
    const std::vector<QRgb>& colours = strip->Colours();
    const TAlignRows& rows = FDump->Rows();
    const auto at = [&](std::int64_t row) {
        return QColor(colours[static_cast<std::size_t>(row * std::ssize(colours) / rows.Count())]);
    };
    const QColor inserted = at(rows.HunkFirstRow(0));
    const QColor deleted = at(rows.HunkFirstRow(1));
    const QColor equal = at(0);
    EXPECT_GT(inserted.green(), inserted.red());
    EXPECT_GT(deleted.red(), deleted.blue());
    EXPECT_GT(equal.blue(), equal.red());
    EXPECT_NE(inserted, equal);
    EXPECT_NE(deleted, equal);

    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, 1));
    EXPECT_EQ(FDump->View->Top(), 0);
    EXPECT_TRUE(strip->accessibleDescription().startsWith(QStringLiteral("表示位置 0%")))
        << strip->accessibleDescription().toStdString();
}

TEST_F(AlignedDump, AnAddressOfEitherFileAndTheCopyOfTheRowsShown)
{
    const TAlignRows& rows = FDump->Rows();
    const std::int64_t address = rows.HunkAt(0).RightPos + kInserted + 0x21;
    struct TCase
    {
        QString Typed;
        bool Right;
        std::int64_t Address;
    };
    // The same byte after the insertion, by its right and by its left address; an address
    // alone is the left file's.
    const TCase cases[] = {
        {QStringLiteral("右 %1").arg(AddressText(address)), true, address},
        {QStringLiteral("r0x%1").arg(AddressText(address)), true, address},
        {QStringLiteral("左 %1h").arg(AddressText(address - kInserted)), false,
         address - kInserted},
        {AddressText(0x12), false, 0x12},
    };
    FDump->View->setFocus();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        QTest::keyClick(FDump->View, Qt::Key_G, Qt::ControlModifier);
        auto* dialog = FList->findChild<TInputDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->Edit->setText(c.Typed);
        dialog->accept();
        const TAlignRow row = rows.Row(FDump->View->CurrentRow());
        const std::int64_t pos = c.Right ? row.RightPos : row.LeftPos;
        EXPECT_LE(pos, c.Address);
        EXPECT_GT(pos + (c.Right ? row.RightCount : row.LeftCount), c.Address);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FList->findChild<TInputDialog*>() == nullptr; },
                                    kDeadlineMs));
    }
    FDump->GoToAddress(true, address);
    EXPECT_EQ(FList->List->CurrentRow(), 1); // the hunk at or after the place shown

    // Three rows from the insertion's first one, copied with Ctrl+C as text.
    FDump->View->setFocus();
    const std::int64_t first = rows.HunkFirstRow(0);
    FDump->View->SetCurrentRow(first);
    FDump->View->SetCurrentRow(first + 2, true);
    QTest::keyClick(FDump->View, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("%1  -- --").arg(AddressText(rows.HunkAt(0).LeftPos))))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" = ")) ||
                lines[2].contains(QStringLiteral(" + ")));
}

} // namespace
