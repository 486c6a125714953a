// For the small programs that tests run as child processes with the program's windows:
// one line of output at a time, and the application object and windows as start-up makes them.
#pragma once

#include "Application.h"
#include "CompProgress.h"
#include "Forms.h"
#include "Progress.h"
#include "QuestionBox.h"
#include "hikaku.h"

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
    SetQuestionBox([](const QString& caption, const QString& text) {
        Say(QStringLiteral("question ") + caption + QLatin1Char('|') + text);
        return false;
    });
}

// The program's three windows, made in start-up's order, with the main window shown.
inline void MakeChildForms()
{
    CreateForms();
    Form1->show();
}
