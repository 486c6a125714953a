// TComparedPanes: what the navigation between differences and the list of differences
// work on: the two dump panes, the log, and what the last comparison found,
// all owned by the main window. They take this, not the main window, so that neither
// depends on it.
#pragma once

class TComparison;
class TMemo;
class TRichEdit;

struct TComparedPanes
{
    TRichEdit* Left = nullptr;
    TRichEdit* Right = nullptr;
    TMemo* Log = nullptr;
    const TComparison* Comparison = nullptr;
};
