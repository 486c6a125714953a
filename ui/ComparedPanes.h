// TComparedPanes: what the navigation between differences and the list of differences
// work on: the two dump panes, the log, and the difference index of the last comparison,
// all owned by the main window. They take this, not the main window, so that neither
// depends on it.
#pragma once

class TDiffIndex;
class TMemo;
class TRichEdit;

struct TComparedPanes
{
    TRichEdit* Left = nullptr;
    TRichEdit* Right = nullptr;
    TMemo* Log = nullptr;
    const TDiffIndex* Index = nullptr;
};
