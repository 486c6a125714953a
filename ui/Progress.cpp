#include "Progress.h"

#include "hikaku.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    // A dialog frame with a caption and no system menu or close box.
    : TForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    SetCaption(QStringLiteral("Now We're Opening..."));
    setFont(ProportionalFont());
    setFixedSize(297, 132);
    move(301, 209);

    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->setGeometry(24, 48, 249, 17);
    Label1 = new TLabel(this);
    Label1->move(24, 24);
    Label1->SetCaption(QStringLiteral("ファイルを開いています．．．"));
    Button1 = new TButton(QStringLiteral("中止"), this);
    Button1->setGeometry(104, 88, 75, 25);
    Button1->OnClick = [this] { Button1Click(); };
    setTabOrder(ProgressBar1, Button1);
}

bool TForm2::LogCancel() const
{
    // A second click that reaches the button after the first one hid the dialog (two
    // clicks handled in one pump) cancels nothing more and must not log twice.
    if (!Showing()) {
        return false;
    }
    Form1->LogMake(TLogKind::Cancelled);
    return true;
}

void TForm2::Button1Click()
{
    if (LogCancel()) {
        Close();
    }
}
