// The program's real start-up (RunProgram, as main() runs it) in a process of its own, for
// the command-line tests: the arguments are the program's. Once the files of the command
// line have been loaded it says what the window shows, one line each, and ends:
//   caption TEXT, left LINES|FIRST LINE, right LINES|FIRST LINE, status TEXT,
//   log ROW (every row of the log after its heading), and error CAPTION|TEXT for each
//   error box as it is shown.
// Runs without a window (usage, version, report) print what the program prints.
#include "Application.h"
#include "ChildForms.h"
#include "Memo.h"
#include "Program.h"
#include "RichEdit.h"
#include "StatusBar.h"

namespace {
void SayPane(const char* side, const TRichEdit* pane)
{
    Say(QString::fromLatin1(side) + u' ' + QString::number(pane->Store().Count()) + u'|' +
        pane->Store().Line(0));
}
} // namespace

int main(int argc, char* argv[])
{
    TApplication::SetErrorBox([](const QString& caption, const QString& text) {
        Say(QStringLiteral("error ") + caption + u'|' + text);
    });
    SetAfterCommandLineFiles([] {
        Say(QStringLiteral("caption ") + Form1->Caption());
        SayPane("left", Form1->RichEdit1);
        SayPane("right", Form1->RichEdit2);
        Say(QStringLiteral("status ") + Form1->StatusBar1->PanelText(0));
        const TLogStore& log = Form1->Logmemo->Store();
        for (std::int64_t row = 1; row < log.RowCount(); ++row) {
            if (!log.RowText(row).isEmpty()) {
                Say(QStringLiteral("log ") + log.RowText(row));
            }
        }
        QCoreApplication::quit();
    });
    return RunProgram(argc, argv);
}
