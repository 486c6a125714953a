// RunInSteps: a long operation of core run between pumps of the event loop, under its
// progress dialog. The dialog's stop is a TStop that the dialog requests when it is closed
// (its stop button, a close from the window manager): StopOnHide binds the two, and a
// new showing clears it. Each pass lets the application handle its pending messages (the
// dialog's stop button among them), runs one step, and then looks at the stop: it is seen
// at the end of the step whose pump handled it, even when that step was the last one.
//
// A step may wait inside for a read that does not come back at once: WaitUnder gives the
// hook for such a wait, which keeps the event loop (and the dialog) running, and whose stop
// raises EAbort out of the step (the read has no count to say it with); RunInSteps takes
// that as the stop.
#pragma once

#include "ReadLane.h"
#include "Stop.h"

#include <functional>

class TForm;

// `dialog`'s closing requests `stop`; its showing (not one the window system makes of
// its own, as for a window restored from an icon) clears it.
void StopOnHide(TForm* dialog, TStop& stop);

// Runs `step` until it returns true (done: returns true) or `stop` is requested, between
// steps or during a wait inside one (stopped: returns false). Any other exception from a
// step leaves at once.
bool RunInSteps(const TStop& stop, const std::function<bool()>& step);

// The hook of a wait inside a step: pumps, and says stop once `stop` is requested.
TWaitHook WaitUnder(const TStop& stop);
