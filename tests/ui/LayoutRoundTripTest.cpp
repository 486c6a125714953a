// A main window made small and then large again gets its layout back: the docked controls'
// own sizes (as designed, or as a splitter left them) survive the sizes they were cut to.
#include "FormsFixture.h"
#include "Memo.h"
#include "RichEdit.h"
#include "Splitter.h"
#include "StatusBar.h"

#include <QCoreApplication>
#include <QTest>
#include <vector>

namespace {

std::vector<QRect> Geometries()
{
    std::vector<QRect> rects;
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             Form1->StatusBar1, Form1->Logmemo, Form1->Splitter2, Form1->Panel1, Form1->Splitter1,
             Form1->Panel2, Form1->RichEdit1, Form1->RichEdit2}) {
        rects.push_back(w->geometry());
    }
    return rects;
}

void DragBar(TSplitter* bar, QPoint by)
{
    const QPoint middle = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, middle);
    QTest::mouseMove(bar, middle + by / 2);
    QTest::mouseMove(bar, middle + by);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, middle + by);
    QCoreApplication::processEvents();
}

using LayoutRoundTrip = FormsFixture;

TEST_F(LayoutRoundTrip, ShrinkingAndRestoringTheWindowEndsAtTheSameSizes)
{
    struct TRow
    {
        const char* What;
        QSize Small;
        QPoint Drag1; // Splitter1 and Splitter2 dragged this far first (nothing for 0,0)
        QPoint Drag2;
    };
    const TRow rows[] = {
        {"300x250", QSize(300, 250), {}, {}},
        {"841x120", QSize(841, 120), {}, {}},
        {"1x1", QSize(1, 1), {}, {}},
        {"splitters dragged, then 300x250", QSize(300, 250), QPoint(-120, 0), QPoint(0, -50)},
        {"splitters dragged, then 1x1", QSize(1, 1), QPoint(90, 0), QPoint(0, -30)},
    };
    Form1->show();
    const QSize designed = Form1->size();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        Form1->resize(designed);
        QCoreApplication::processEvents();
        if (!row.Drag1.isNull()) {
            DragBar(Form1->Splitter1, row.Drag1);
            DragBar(Form1->Splitter2, row.Drag2);
        }
        const std::vector<QRect> before = Geometries();
        Form1->resize(row.Small);
        QCoreApplication::processEvents();
        Form1->resize(designed);
        QCoreApplication::processEvents();
        EXPECT_EQ(Geometries(), before);
        EXPECT_EQ(Form1->Splitter1->width(), 3);
    }
    // The designed layout itself, after all that: the bars back where they were made.
    Form1->Panel1->resize(401, Form1->Panel1->height());
    Form1->Logmemo->resize(Form1->Logmemo->width(), 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form1->Splitter1->x(), 401);
    EXPECT_EQ(Form1->Logmemo->height(), 60);
}

} // namespace
