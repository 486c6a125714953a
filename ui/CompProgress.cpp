#include "CompProgress.h"

#include <QShortcut>
#include <QShowEvent>

TForm3* Form3 = nullptr;

namespace {
// The outer size as designed, frame included.
constexpr QSize kOuterSize(350, 160);
} // namespace

TForm3::TForm3(QWidget* parent)
    // A sizeable frame with a caption and no system menu, minimise, maximise or close box.
    : TForm(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    SetCaption(QStringLiteral("比較しています..."));
    setFont(ProportionalFont());
    resize(kOuterSize);
    move(403, 313);

    // No layout: the controls stay anchored top left when the window is resized.
    Button1 = new TButton(QStringLiteral("中止(&Q)"), this);
    Button1->setGeometry(123, 88, 75, 25);
    Button1->OnClick = [this] { Button1Click(); };
    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->setGeometry(24, 64, 273, 17);
    Label1 = new TLabel(this);
    Label1->move(24, 24);
    Label1->SetCaption(QStringLiteral("比較中．．．．"));
    setTabOrder(Button1, ProgressBar1);
    // In a dialog whose focus is on a button, the accelerator letter alone works too.
    auto* plainQ = new QShortcut(QKeySequence(Qt::Key_Q), this);
    connect(plainQ, &QShortcut::activated, Button1, &QPushButton::click);
}

void TForm3::Button1Click()
{
    Close();
}

void TForm3::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!FSized) {
        // The frame's size is known only once the window exists.
        FSized = true;
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(kOuterSize - frame);
    }
}
