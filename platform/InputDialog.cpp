/*
 * Asks for one line of text without blocking its caller. Ask puts the focus in the field and opens
 * the dialog; the OK button, through the button box, leads to accept, which hands the text to
 * OnCheck. A non-empty answer goes to Error and the dialog stays open, while an empty one closes
 * it and passes the same text on to OnAccept.
 */
#include "InputDialog.h"

#include "Application.h"
#include "Controls.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInputDialog::TInputDialog(QWidget* parent, const QString& title, const QString& prompt)
    : QDialog(parent)
{
    // The dialog must be made with new, and its creator must not keep a plain pointer to it past
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setFont(ProportionalFont());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    Edit = new QLineEdit(this);
    Edit->setFont(FixedFont());
    label->setBuddy(Edit);
    layout->addWidget(Edit);
    Error = new QLabel(this);
    Error->setTextFormat(Qt::PlainText);
    QPalette warning = Error->palette();
    warning.setColor(QPalette::WindowText, QColor(192, 0, 0));
    Error->setPalette(warning);
    layout->addWidget(Error);
    auto* buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    OkButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TInputDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TInputDialog::reject);
    layout->addWidget(buttons);
    // Typing again takes the old complaint away.
    connect(Edit, &QLineEdit::textEdited, Error, [this] { Error->clear(); });
}

void TInputDialog::Ask()
{
    Edit->setFocus();
    open();
}

void TInputDialog::accept()
{
    const QString text = Edit->text();
    QString problem;
    Application->Guard([&] { problem = OnCheck ? OnCheck(text) : QString(); });
    if (!problem.isEmpty()) {
        Error->setText(problem);
        // Grow to show the whole line, never shrink under the user's own size.
        layout()->activate();
        // The layout has just been brought up to date, so sizeHint() counts the new message. A 500
        // by 120 dialog with a hint of 420 by 140 becomes 500 by 140.
        resize(size().expandedTo(sizeHint()));
        Edit->selectAll();
        Edit->setFocus();
        return;
    }
    // Closing only schedules the deletion for a later turn of the event loop, so OnAccept can
    // still be read below.
    QDialog::accept();
    if (OnAccept) {
        Application->Guard([&] { OnAccept(text); });
    }
}
