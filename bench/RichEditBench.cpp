// The dump pane over its real store: the comparator's select-and-colour calls (16 cells
// a line, positions only, no paint); and over a coloured dump of 67 million lines (1 GiB
// of file held in the store), a full-screen paint (800 x 600) and one typed character.
#include "Application.h"
#include "RichEdit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <array>

namespace {

void Fill(TRichEdit& pane, std::int64_t lines)
{
    std::array<std::uint8_t, 16> bytes{};
    for (std::int64_t i = 0; i < lines; ++i) {
        for (int j = 0; j < 16; ++j) {
            bytes[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(i * 16 + j);
        }
        pane.Store().AddDump(bytes.data(), 16);
    }
}

// Per iteration: one line's 16 cells selected and coloured, red or blue by cell.
void BM_SelectAndColourALine(benchmark::State& state)
{
    const std::int64_t lines = std::int64_t{1} << 20;
    TRichEdit pane;
    pane.resize(800, 600);
    pane.show();
    Fill(pane, lines);
    QApplication::processEvents();
    std::int64_t line = 0;
    for (auto _ : state) {
        for (int j = 0; j < 16; ++j) {
            pane.SetSelStart(50 * line + 3 * j);
            pane.SetSelLength(3);
            pane.SetSelColor(((line + j) & 3) == 0 ? clRed : clBlue);
        }
        line = (line + 1) % lines;
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_SelectAndColourALine)->Unit(benchmark::kMicrosecond);

// One coloured dump of 67 million lines, shared by the benchmarks that need it.
TRichEdit& GigabytePane()
{
    static TRichEdit* pane = [] {
        const std::int64_t lines = std::int64_t{1} << 26;
        auto* p = new TRichEdit;
        p->resize(800, 600);
        p->show();
        Fill(*p, lines);
        for (std::int64_t line = 0; line < lines; line += 97) {
            p->SetSelStart(50 * line + 3 * (line % 16));
            p->SetSelLength(3);
            p->SetSelColor(clRed);
        }
        QApplication::processEvents();
        return p;
    }();
    return *pane;
}

void BM_PaintFullScreenOfAColouredGigabyte(benchmark::State& state)
{
    TRichEdit& pane = GigabytePane();
    QImage image(pane.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::int64_t top = pane.Store().Count() / 2;
    for (auto _ : state) {
        pane.SetTopRow(top);
        top += 37;
        pane.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["MiB"] = static_cast<double>(pane.Store().MemoryUsage()) / (1 << 20);
}
BENCHMARK(BM_PaintFullScreenOfAColouredGigabyte)->Unit(benchmark::kMicrosecond);

// A character typed and taken back in the middle of the gigabyte, through the view:
// the key, the store's edit, the view's refresh and the repaint of the window.
void BM_TypeCharInTheMiddleOfAGigabyte(benchmark::State& state)
{
    TRichEdit& pane = GigabytePane();
    const std::int64_t row = pane.Store().Count() / 2;
    pane.SetSelection({row, 24}, {row, 24});
    QApplication::processEvents();
    bool type = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                      type ? QStringLiteral("x") : QString());
        type = !type;
        QApplication::sendEvent(&pane, &key);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TypeCharInTheMiddleOfAGigabyte)->Unit(benchmark::kMicrosecond);

// The same edits made on the store alone: what of the above is the store's.
void BM_StoreEditInTheMiddleOfAGigabyte(benchmark::State& state)
{
    TRichEdit& pane = GigabytePane();
    const std::int64_t row = pane.Store().Count() / 2;
    bool type = true;
    for (auto _ : state) {
        if (type) {
            pane.Store().Replace({row, 24}, {row, 24}, QStringLiteral("x"));
        } else {
            pane.Store().Replace({row, 24}, {row, 25}, QString());
        }
        type = !type;
    }
}
BENCHMARK(BM_StoreEditInTheMiddleOfAGigabyte)->Unit(benchmark::kMicrosecond);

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
