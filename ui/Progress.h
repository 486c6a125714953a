// TForm2: the dialog shown while a file loads. Its stop button (or Escape, or a close
// from the window manager) logs the cancel and hides the dialog; the loader sees the
// hidden dialog and stops.
#pragma once

#include "Controls.h"
#include "Form.h"
#include "ProgressBar.h"

class TForm2 : public TForm
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    TProgressBar* ProgressBar1;
    TLabel* Label1;
    TButton* Button1;

    void Button1Click();

private:
    // Logs the cancel while the dialog shows; whether it did.
    bool LogCancel() const;
};

extern TForm2* Form2;
