// TInputDialog: a small modal dialog that asks for one line of text and checks it
// before it closes: text that OnCheck refuses keeps the dialog open, with OnCheck's
// line of explanation shown under the field, so the user can correct it.
//
// Ask shows it without waiting (window-modal); OnAccept runs with the accepted text
// after it has closed; the dialog deletes itself when it closes. Callbacks run inside
// Application->Guard. All texts are shown as plain text.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputDialog : public QDialog
{
public:
    TInputDialog(QWidget* parent, const QString& title, const QString& prompt);

    // An explanation of what is wrong with the text, or an empty string to accept it.
    std::function<QString(const QString& text)> OnCheck;
    std::function<void(const QString& text)> OnAccept;

    QLineEdit* Edit;
    QLabel* Error;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    void Ask();
    void accept() override;
};
