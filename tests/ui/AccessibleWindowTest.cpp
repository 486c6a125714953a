// What assistive technology finds in the main window: the names of the panes, the log
// and the status panels, the loaded file in each pane's description, the colour of a
// differing cell, and what is said after each jump.

#include "Application.h"
#include "DumpAddress.h"
#include "Memo.h"
#include "OpenDialog.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "ShownForms.h"
#include "StatusBar.h"
#include "TestFiles.h"
#include "TextViewAccessible.h"
#include "VisibleName.h"

#include <QAccessible>
#include <QTest>

namespace {

class AccessibleWindow : public ShownForms
{
protected:
    // Opens a file into a side through the File menu's command.
    static void Open(int side, const QString& path)
    {
        const auto previous = TOpenDialog::SetExecutor([&](TOpenDialog& dialog) {
            dialog.SetFileName(path);
            return true;
        });
        Application->Guard([side] { side == 1 ? Form1->Open1Click() : Form1->N2Click(); });
        TOpenDialog::SetExecutor(previous);
    }

    static QString Said(QWidget* widget, QAccessible::Text what)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(what);
    }
};

TEST_F(AccessibleWindow, PanesLogAndStatusPanelsHaveNamesAndThePanesTheirFiles)
{
    EXPECT_EQ(Said(Form1->RichEdit1, QAccessible::Name), QStringLiteral("左のファイル"));
    EXPECT_EQ(Said(Form1->RichEdit2, QAccessible::Name), QStringLiteral("右のファイル"));
    EXPECT_EQ(Said(Form1->Logmemo, QAccessible::Name), QStringLiteral("ログ"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Form1->StatusBar1);
    QStringList panels;
    for (int i = 0; i < Form1->StatusBar1->PanelCount(); ++i) {
        panels.append(bar->child(i)->text(QAccessible::Name));
    }
    EXPECT_EQ(panels,
              (QStringList{QStringLiteral("比較結果"), QStringLiteral("左のファイルのサイズ"),
                           QStringLiteral("右のファイルのサイズ"), QStringLiteral("予備")}));

    // A name that holds a line break (Windows names hold none, but may hold a right-to-left
    // override) is described as the log shows it, on one line and in its own order.
#ifdef _WIN32
    const QString left = MakeFile(QStringLiteral("a\u202Eb.bin"), PatternBytes(20, 1));
#else
    const QString left = MakeFile(QStringLiteral("a\nb.bin"), PatternBytes(20, 1));
#endif
    const QString right = MakeFile(QStringLiteral("right.bin"), PatternBytes(20, 2));
    EXPECT_TRUE(Said(Form1->RichEdit1, QAccessible::Description).isEmpty());
    Open(1, left);
    Open(2, right);
    EXPECT_EQ(Said(Form1->RichEdit1, QAccessible::Description), VisibleName(left));
    EXPECT_EQ(Said(Form1->RichEdit2, QAccessible::Description), right);
    EXPECT_EQ(bar->child(0)->textInterface()->text(0, -1),
              QStringLiteral("２つのファイルは不一致です。"));

    // A file that cannot be opened leaves its pane empty and undescribed.
    Open(2, FDir.filePath(QStringLiteral("missing.bin")));
    EXPECT_EQ(RecordedErrors().size(), 1);
    EXPECT_TRUE(Said(Form1->RichEdit2, QAccessible::Description).isEmpty());
    EXPECT_FALSE(Said(Form1->RichEdit1, QAccessible::Description).isEmpty());
    Form1->N6Click();
    EXPECT_TRUE(Said(Form1->RichEdit1, QAccessible::Description).isEmpty());
}

TEST_F(AccessibleWindow, EachJumpSaysWhereItWentAndARedCellIsAnError)
{
    const QByteArray left = PatternBytes(16 * 40, 3);
    QByteArray right = left;
    right[2 * 16 + 5] = static_cast<char>(right[2 * 16 + 5] ^ 0x21);
    right[30 * 16 + 15] = static_cast<char>(right[30 * 16 + 15] ^ 0x21);
    Load(1, left);
    Load(2, right);
    QCoreApplication::processEvents();

    QStringList said;
    TTextViewAccessible::SetAnnouncer([&said](QAccessibleEvent& e) {
        if (e.type() == QAccessible::NameChanged) {
            said.append(e.accessibleInterface()->text(QAccessible::Name));
        }
    });
    const auto cell = [&](int at) {
        const auto hex = [](char byte) {
            return QString::number(static_cast<quint8>(byte), 16).toUpper().rightJustified(2, u'0');
        };
        return CellDescription(at, hex(left[at]), hex(right[at]));
    };
    Form1->RichEdit2->setFocus();
    QTest::keyClick(Form1->RichEdit2, Qt::Key_F6);
    // The caret stands on the red cell: its attributes say so.
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(Form1->RichEdit2)->textInterface();
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->attributes(text->cursorPosition(), &start, &end),
              QStringLiteral("color:rgb(255,0,0);invalid:spelling;"));
    EXPECT_EQ(end - start, 3);
    EXPECT_EQ(text->attributes(end, &start, &end), QStringLiteral("color:rgb(0,0,255);"));

    QTest::keyClick(Form1->RichEdit2, Qt::Key_F6);
    QTest::keyClick(Form1->RichEdit1, Qt::Key_F6);
    QTest::keyClick(Form1->RichEdit1, Qt::Key_F6, Qt::ShiftModifier);

    Load(2, left); // equal now
    QCoreApplication::processEvents();
    QTest::keyClick(Form1->RichEdit2, Qt::Key_F6);
    TTextViewAccessible::SetAnnouncer(nullptr);
    EXPECT_EQ(said, (QStringList{cell(2 * 16 + 5), cell(30 * 16 + 15),
                                 QStringLiteral("先頭に戻りました　") + cell(2 * 16 + 5),
                                 QStringLiteral("末尾に戻りました　") + cell(30 * 16 + 15),
                                 QStringLiteral("相違はありません")}));
    EXPECT_TRUE(RecordedErrors().isEmpty());
}

} // namespace
