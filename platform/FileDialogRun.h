// What the program's file dialogs share: the test seam that stands in for every
// instance of one dialog class, and the run of a modal file dialog.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;

// One replaceable executor for every instance of a dialog class (a test seam).
template <class TDialog> class TDialogSeam
{
public:
    using TExecutor = std::function<bool(TDialog& dialog)>;

    // Replaces the executor (nullptr restores the real dialog); returns the previous one.
    static TExecutor Set(TExecutor executor)
    {
        TExecutor previous = std::move(Slot());
        Slot() = std::move(executor);
        return previous;
    }
    // Runs the executor, when one is set, into `answer`; false when none is.
    static bool Run(TDialog& dialog, bool& answer)
    {
        if (!Slot()) {
            return false;
        }
        // A copy: the executor may replace itself while it runs.
        const TExecutor executor = Slot();
        answer = executor(dialog);
        return true;
    }

private:
    static TExecutor& Slot()
    {
        static TExecutor executor;
        return executor;
    }
};

// Shows the dialog modally: the chosen file's full path in the system's form, or
// nothing when the user cancels.
std::optional<QString> RunFileDialog(QFileDialog& dialog);
