// For the benchmarks that drive the program's windows offscreen: the application object
// as start-up makes it (error boxes said on standard error, never waited on), and the
// three windows made anew for each run.
#pragma once

#include "Application.h"
#include "CompProgress.h"
#include "Forms.h"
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
    DestroyForms();
    CreateForms();
}

// main() of a benchmark program over the windows: offscreen unless a platform is named,
// the benchmarks run, and the windows deleted before the application object.
inline int RunFormsBenchmarks(int argc, char** argv)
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
    DestroyForms();
    return 0;
}
