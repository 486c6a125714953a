#include "StepRunner.h"

#include "Application.h"
#include "Form.h"

bool RunInSteps(TForm* dialog, const std::function<bool()>& step)
{
    for (;;) {
        Application->ProcessMessages();
        const bool done = step();
        if (!dialog->Showing()) {
            return false;
        }
        if (done) {
            return true;
        }
    }
}
