// TForm3: the dialog shown while two dumps are compared. Its stop button (or its
// accelerator Q, or a close from the window manager) hides the dialog; the comparison sees
// the hidden dialog and stops. It logs nothing. Escape is bound to nothing: a stray key
// must not throw away a long comparison.
#pragma once

#include "Controls.h"
#include "Form.h"
#include "ProgressBar.h"

class TForm3 : public TForm
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    TButton* Button1;
    TProgressBar* ProgressBar1;
    TLabel* Label1;

    void Button1Click();

protected:
    bool event(QEvent* event) override;

private:
    void FitOuterSize();

    bool FFramed = false; // a window manager's frame has been seen and fitted
};

extern TForm3* Form3;
