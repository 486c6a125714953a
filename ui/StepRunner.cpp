#include "StepRunner.h"

#include "Application.h"
#include "Exception.h"
#include "Form.h"

#include <QEvent>

namespace {
class TStopOnHide final : public QObject
{
public:
    TStopOnHide(TForm* dialog, TStop& stop) : QObject(dialog), FStop(stop) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // A window system hides and shows a dialog of its own accord when its owner is
        // made an icon and restored: neither is the user's word.
        if (!event->spontaneous()) {
            if (event->type() == QEvent::Hide) {
                FStop.Request();
            } else if (event->type() == QEvent::Show) {
                FStop.Clear();
            }
        }
        return false;
    }

private:
    TStop& FStop;
};
} // namespace

void StopOnHide(TForm* dialog, TStop& stop)
{
    dialog->installEventFilter(new TStopOnHide(dialog, stop));
}

bool RunInSteps(const TStop& stop, const std::function<bool()>& step)
{
    for (;;) {
        Application->ProcessMessages();
        bool done = false;
        try {
            done = step();
        } catch (const EAbort&) {
            return false; // a wait inside the step was stopped
        }
        if (stop.Requested()) {
            return false;
        }
        if (done) {
            return true;
        }
    }
}

TWaitHook WaitUnder(const TStop& stop)
{
    return [&stop] {
        Application->ProcessMessagesWhileWaiting();
        return !stop.Requested();
    };
}
