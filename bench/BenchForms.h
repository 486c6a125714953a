// For the benchmarks that drive the program's windows offscreen: the application object
// as start-up makes it (error boxes said on standard error, never waited on), and the
// three windows made anew for each run.
#pragma once

#include "Application.h"
#include "CompProgress.h"
#include "Progress.h"
#include "hikaku.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

inline void PrepareBenchApplication(TApplication& app)
{
    app.SetTitle(QStringLiteral("ラビッカ"));
    TApplication::SetErrorBox([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
}

inline void FreshForms()
{
    delete Form3;
    delete Form2;
    delete Form1;
    Form1 = new TForm1();
    Form2 = new TForm2();
    Form3 = new TForm3();
}

// main() of a benchmark program over the windows: offscreen unless a platform is named,
// the application object, the benchmarks, and the windows gone at the end.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApp(argc, argv);
    TApplication app;
    PrepareBenchApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Form3;
    delete Form2;
    delete Form1;
    return 0;
}
