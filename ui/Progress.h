// TForm2: the dialog shown while a file loads. Its stop button logs the cancel and hides
// the dialog; the loader sees the hidden dialog and stops. A close from the window manager
// hides it too, and so stops the load, without the entry. Escape is bound to nothing.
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
