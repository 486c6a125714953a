#include "CompProgress.h"

#include <QEvent>
#include <QShortcut>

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

bool TForm3::event(QEvent* event)
{
    const bool result = TForm::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::WindowActivate:
        FitOuterSize();
        break;
    default:
        break;
    }
    return result;
}

void TForm3::FitOuterSize()
{
    // The designed size is the outer one, frame included, and the frame is known only
    // once a window manager has framed the window: that shows as a move (the window is
    // reparented into its frame) or an activation, not as a resize. Until then the size
    // is fitted to the frame seen so far; after it, the user's own size stays.
    if (FFramed || !isVisible()) {
        return;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    FFramed = !frame.isEmpty();
    const QSize inner = kOuterSize - frame;
    if (size() != inner) {
        resize(inner);
    }
}
