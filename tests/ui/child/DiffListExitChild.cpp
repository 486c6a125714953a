// The program's real start-up (RunProgram, as main() runs it) in a process of its own, for
// the test of the program's end while the list of differences waits for a read that
// never returns. The arguments are the program's. Once the files of the command line are
// loaded it says "loaded", then takes commands on standard input, one a line: "list"
// opens the list of differences and says "listing" once its work runs, "close" closes
// the main window, which ends the program. Error boxes are said as "error CAPTION|TEXT".
#include "ChildForms.h"
#include "DiffListForm.h"
#include "Program.h"

#include <QSocketNotifier>
#include <unistd.h>

namespace {
void Obey(const QByteArray& command)
{
    if (command == "list") {
        Form1->ShowDiffList();
        if (Form1->DiffList()->Busy()) {
            Say(QStringLiteral("listing"));
        }
    } else if (command == "close") {
        Form1->close();
    }
}
} // namespace

int main(int argc, char* argv[])
{
    TApplication::SetErrorBox([](const QString& caption, const QString& text) {
        Say(QStringLiteral("error ") + caption + u'|' + text);
    });
    SetAfterCommandLineFiles([] {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, Form1);
        QObject::connect(input, &QSocketNotifier::activated, Form1, [input] {
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0) {
                input->setEnabled(false); // the test has gone
                return;
            }
            for (const QByteArray& line : QByteArray(bytes, n).split('\n')) {
                Obey(line.trimmed());
            }
        });
        Say(QStringLiteral("loaded"));
    });
    return RunProgram(argc, argv);
}
