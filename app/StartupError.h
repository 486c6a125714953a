// What start-up needs beyond the forms: showing the main window as the process was
// asked to, and the box that reports a failure before the event loop runs.
#pragma once

#include <QString>
#include <exception>

class QWidget;

// Shows the main window: maximised or minimised when the process's start-up
// information asks for it (Windows), normally otherwise.
void ShowMainForm(QWidget& window);

// The text of the start-up failure box for an exception: its class, the program
// file's name, an address and the message (with "." unless it already ends so).
QString StartupErrorText(std::exception_ptr error, const QString& programName);

// Shows the box captioned "アプリケーション エラー" with an error icon.
void ShowStartupError(std::exception_ptr error);
