// main() for test programs that need widgets: one QApplication (offscreen unless told
// otherwise) and the program's application object, with every ProcessMessages call
// pumping so that tests are deterministic, and the error box replaced by a recorder.
#include "Application.h"
#include "QtTestMain.h"
#include "QuestionBox.h"

#include <QApplication>
#include <gtest/gtest.h>

QStringList& RecordedErrors()
{
    static QStringList errors;
    return errors;
}

QStringList& RecordedQuestions()
{
    static QStringList questions;
    return questions;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApp(argc, argv);
    TApplication app;
    app.SetTitle(QStringLiteral("ラビッカ"));
    app.SetPumpInterval(std::chrono::milliseconds(0));
    TApplication::SetErrorBox([](const QString& caption, const QString& text) {
        RecordedErrors().append(caption + QLatin1Char('|') + text);
    });
    SetQuestionBox([](const QString& caption, const QString& text) {
        RecordedQuestions().append(caption + QLatin1Char('|') + text);
        return false;
    });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
