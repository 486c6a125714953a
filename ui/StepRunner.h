// RunInSteps: a long operation of core run between pumps of the event loop, under its
// progress dialog. Each pass lets the application handle its pending messages (the
// dialog's stop button among them), runs one step, and then looks whether the dialog is
// still showing: a closed dialog is the stop, seen at the end of the step whose pump
// handled it, even when that step was the last one.
//
// A step may wait inside for a read that does not come back at once: WaitUnder gives the
// hook for such a wait, which keeps the event loop (and the dialog) running, and whose stop
// raises EAbort out of the step; RunInSteps takes that as the stop.
#pragma once

#include "ReadLane.h"

#include <functional>

class TForm;

// Runs `step` until it returns true (done: returns true) or `dialog` is closed, between
// steps or during a wait inside one (stopped: returns false). Any other exception from a
// step leaves at once.
bool RunInSteps(TForm* dialog, const std::function<bool()>& step);

// The hook of a wait inside a step under `dialog`: pumps, and says stop once the dialog
// has been closed.
TWaitHook WaitUnder(TForm* dialog);
