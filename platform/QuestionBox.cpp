/*
 * Asks through the installed function if there is one, otherwise through a blocking message box.
 * Both public functions share the static in Box().
 */
#include "QuestionBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
TQuestionBox& Box()
{
    static TQuestionBox box;
    return box;
}
} // namespace

bool AskYesNo(const QString& caption, const QString& text)
{
    if (Box()) {
        return Box()(caption, text);
    }
    QMessageBox box(QMessageBox::Question, caption, QString(), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // The format is set before the text, so markup in the text is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

TQuestionBox SetQuestionBox(TQuestionBox box)
{
    TQuestionBox old = std::move(Box());
    Box() = std::move(box);
    return old;
}
