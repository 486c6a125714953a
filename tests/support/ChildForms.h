// For the small programs that tests run as child processes with the program's windows:
// one line of output at a time, and the application object as start-up makes it.
#pragma once

#include "Application.h"

#include <QApplication>
#include <QString>
#include <cstdio>

// Writes one line to standard output at once, for the test that reads it.
inline void Say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The application object with the program's title, its error boxes said as lines
// "error CAPTION|TEXT"; dialogs that close do not end the program.
inline void PrepareChildApplication(TApplication& app)
{
    QApplication::setQuitOnLastWindowClosed(false);
    app.SetTitle(QStringLiteral("ラビッカ"));
    TApplication::SetErrorBox([](const QString& caption, const QString& text) {
        Say(QStringLiteral("error ") + caption + QLatin1Char('|') + text);
    });
}
