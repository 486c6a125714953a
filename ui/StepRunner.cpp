/*
 * Alternates message pumping with one step of work and takes a hidden dialog as the stop, so the
 * dialog must be showing beforehand.
 */
#include "StepRunner.h"

#include "Application.h"
#include "Exception.h"
#include "Form.h"

bool RunInSteps(TForm* dialog, const std::function<bool()>& step)
{
    for (;;) {
        Application->ProcessMessages();
        bool done = false;
        try {
            done = step();
        } catch (const EAbort&) {
            return false; // a wait inside the step was stopped
        }
        if (!dialog->Showing()) {
            return false;
        }
        if (done) {
            return true;
        }
    }
}

TWaitHook WaitUnder(TForm* dialog)
{
    // The dialog is captured as a plain pointer, so it must outlive the hook.
    return [dialog] {
        Application->ProcessMessagesWhileWaiting();
        return dialog->Showing();
    };
}
