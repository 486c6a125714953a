// Small controls the forms are made of: a label that shows its caption as plain text,
// a button with a click handler that runs guarded, and the program's fonts.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <functional>

// The proportional face of windows and labels, 12 pixels high, with the Japanese
// faces commonly installed as fallbacks.
QFont ProportionalFont();
// The fixed-pitch face of panes and the log, 12 pixels high.
QFont FixedFont();

class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
    // Shown exactly as given: an "&" in a file name is a character, not a mnemonic.
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
};

class TButton : public QPushButton
{
    Q_OBJECT
public:
    // caption may hold "&" before the accelerator letter.
    TButton(const QString& caption, QWidget* parent = nullptr);
    std::function<void()> OnClick;
};
