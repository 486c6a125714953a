// The editor view over a document of 67 million rows (the dump of a 1 GiB file): painting
// one full screen (800 x 600) into an image, and handling one typed character in the
// middle of the document. The goal for a paint is at most 2 ms, whatever the size.
//
// The document is generated (each row made on demand, coloured red and blue by cell,
// which is the costliest colouring to paint), so these figures measure the view; the
// stores' own cost of making a row's text and colours comes on top.
#include "Application.h"
#include "TextView.h"

#include "../tests/support/GeneratedDocument.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t kRows = std::int64_t{1} << 26; // 1 GiB of 16-byte lines

struct TBenchView
{
    explicit TBenchView(bool wrap, QSize size = {800, 600}) : Doc(kRows), View(&Doc)
    {
        View.SetWordWrap(wrap);
        View.resize(size);
        View.show();
        QApplication::processEvents();
    }
    TGeneratedDocument Doc;
    TTextView View;
};

void PaintFullScreen(benchmark::State& state, bool wrap, QSize size)
{
    TBenchView b(wrap, size);
    QWidget* port = b.View.viewport();
    QImage image(port->size(), QImage::Format_ARGB32_Premultiplied);
    std::int64_t top = kRows / 2;
    for (auto _ : state) {
        b.View.SetTopRow(top); // a new page each time, as scrolling gives
        top += 37;
        port->render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = static_cast<double>(b.Doc.RowCount());
}

void BM_PaintFullScreen(benchmark::State& state)
{
    PaintFullScreen(state, false, {800, 600});
}
BENCHMARK(BM_PaintFullScreen)->Unit(benchmark::kMicrosecond);

// Wrapping every row into three painted lines: the log view's case at its worst.
void BM_PaintFullScreenWrapped(benchmark::State& state)
{
    PaintFullScreen(state, true, {180, 600});
}
BENCHMARK(BM_PaintFullScreenWrapped)->Unit(benchmark::kMicrosecond);

// With `paint`, the event loop runs after each key, so that the window repaints as it
// would for the user; without, only the key and the view's refresh are timed.
void TypeInTheMiddle(benchmark::State& state, bool paint)
{
    TBenchView b(false);
    const std::int64_t row = kRows / 2;
    b.View.SetSelection({row, 24}, {row, 24});
    QApplication::processEvents();
    bool type = true;
    for (auto _ : state) {
        // Type a character, then take it back, so that the row keeps its length.
        QKeyEvent key(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                      type ? QStringLiteral("x") : QString());
        type = !type;
        QApplication::sendEvent(&b.View, &key);
        if (paint) {
            QApplication::processEvents();
        } else {
            b.View.Refresh();
        }
    }
}

void BM_TypeCharInTheMiddle(benchmark::State& state)
{
    TypeInTheMiddle(state, false);
}
BENCHMARK(BM_TypeCharInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_TypeCharInTheMiddleAndPaint(benchmark::State& state)
{
    TypeInTheMiddle(state, true);
}
BENCHMARK(BM_TypeCharInTheMiddleAndPaint)->Unit(benchmark::kMicrosecond);

// What a screen reader asks after each caret move: where the caret is, the text of its
// line and the selection. The caret jumps far each time, so that the reader's window
// of rows moves every time, its worst case.
void BM_ScreenReaderReadsTheCaretLine(benchmark::State& state)
{
    TBenchView b(false);
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(&b.View)->textInterface();
    std::int64_t row = kRows / 3;
    for (auto _ : state) {
        b.View.SetSelection({row, 0}, {row, 5});
        row += 100'003;
        int start = 0;
        int end = 0;
        const int caret = text->cursorPosition();
        benchmark::DoNotOptimize(
            text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end));
        text->selection(0, &start, &end);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(BM_ScreenReaderReadsTheCaretLine)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApp(argc, argv);
    TApplication app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
