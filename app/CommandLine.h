// TCommandLine: what the program's command line asks for.
//
//   Quorvel [LEFT [RIGHT]]          the window, with LEFT loaded into the left pane and
//                                   RIGHT into the right one
//   Quorvel --report LEFT RIGHT     no window: the differences written out
//   Quorvel --report --align [--format=csv|--format=cmp] LEFT RIGHT
//                                   no window: the list of differences written out
//   Quorvel --help | --version
//
// Names after "--" are files whatever they look like. The window toolkit's own options
// (-platform NAME, -style NAME, -reverse and the like) are passed over here, so that they
// keep working: the toolkit reads them itself from the arguments before "--". The
// command line is read before any application object exists, so that a run that shows
// no window never needs a display.
#pragma once

#include "Report.h"

#include <QString>
#include <QStringList>

struct TCommandLine
{
    enum class TAction
    {
        Window,
        Report,
        Help,
        Version,
        Mistake
    };

    TAction Action = TAction::Window;
    // For Report: the list of differences (--align) in the form asked for (--format).
    bool Align = false;
    TReportForm Form = TReportForm::Rows;
    // The files named, made absolute against the working folder (two for a report, at
    // most two for the window).
    QStringList Files;
    // For Mistake: what is wrong, as the user is told before the usage.
    QString Mistake;
    // How many of the arguments, the program's name included, the toolkit may read:
    // those before "--".
    int ToolkitCount = 0;
};

// arguments[0] is the program; relative names are taken from workingFolder.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder);

// The process's arguments as the system handed them over: on Windows from the wide
// command line (any language); elsewhere argv with each argument's bytes kept, also those
// that are not UTF-8 (NativeName.h), so that a name reaches the system as it was given.
QStringList ProcessArguments(int argc, char* argv[]);

// The working folder, kept as the arguments are: relative names are joined to it.
QString WorkingFolder();

// The usage, in Japanese, ending with a line break.
QString UsageText();
// The program's name and version, as one line with its break.
QString VersionText();
