// RunInSteps: a long operation of core run between pumps of the event loop, under its
// progress dialog. Each pass lets the application handle its pending messages (the
// dialog's stop button among them), runs one step, and then looks whether the dialog is
// still showing: a closed dialog is the stop, seen at the end of the step whose pump
// handled it, even when that step was the last one.
#pragma once

#include <functional>

class TForm;

// Runs `step` until it returns true (done: returns true) or `dialog` is closed (stopped:
// returns false). An exception from a step leaves at once.
bool RunInSteps(TForm* dialog, const std::function<bool()>& step);
