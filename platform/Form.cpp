#include "Form.h"

#include "Application.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <optional>

#ifdef QUORVEL_HAVE_XCB
#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void TForm::Show()
{
    // A dialog minimised once would otherwise come back minimised, and a load would run
    // with no stop button in sight.
    setWindowState(windowState() &
                   ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    (void)winId(); // the native window, so that its hints are there before it is mapped
    SetFrameHints();
    show();
    raise();
    activateWindow();
}

bool TForm::event(QEvent* event)
{
    // Qt writes its own hints again whenever it makes the native window.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
        SetFrameHints();
    }
    return QWidget::event(event);
}

void TForm::SetFrameHints()
{
#ifdef QUORVEL_HAVE_XCB
    const Qt::WindowFlags f = windowFlags();
    const Qt::WindowFlags buttons = Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                    Qt::WindowCloseButtonHint | Qt::FramelessWindowHint;
    if (!(f & Qt::CustomizeWindowHint) || !(f & Qt::WindowTitleHint) || (f & buttons)) {
        return;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const WId window = internalWinId(); // never made here: this also runs as it goes away
    if (x11 == nullptr || x11->connection() == nullptr || window == 0) {
        return; // not on X11, or no native window: nothing of this applies
    }
    // For these flags Qt sets the functions alone, and a window manager then still
    // draws its buttons; the decorations say: a caption and a border, nothing else.
    enum : std::uint32_t
    {
        kFunctions = 1,
        kDecorations = 2,
        kFuncResize = 2,
        kFuncMove = 4,
        kDecorBorder = 2,
        kDecorResize = 4,
        kDecorTitle = 8,
    };
    const bool sizeable = minimumSize() != maximumSize();
    const std::uint32_t hints[5] = {
        kFunctions | kDecorations,
        kFuncMove | (sizeable ? kFuncResize : 0u),
        kDecorBorder | kDecorTitle | (sizeable ? kDecorResize : 0u),
        0,
        0,
    };
    xcb_connection_t* connection = x11->connection();
    static const QByteArray name = QByteArrayLiteral("_MOTIF_WM_HINTS");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (atom == nullptr) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        atom->atom, atom->atom, 32, 5, hints);
    std::free(atom);
    xcb_flush(connection);
#endif
}

void TForm::Close()
{
    FClosingItself = true;
    close();
    FClosingItself = false;
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that the focused control does not use come here: Escape is the cancel
    // button's, as in any dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        FCancelButton != nullptr && FCancelButton->isVisible() && FCancelButton->isEnabled()) {
        FCancelButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    bool allowed = true;
    Application->Guard([&] {
        if (!FClosingItself && OnCloseRequest) {
            OnCloseRequest();
        }
        if (OnCloseQuery) {
            allowed = OnCloseQuery();
        }
    });
    if (!allowed) {
        event->ignore();
        return;
    }
    Application->Fire(OnClose);
    event->accept();
    if (FMainForm) {
        QCoreApplication::quit();
    }
}

QPoint PlaceClearOf(const QRect& window, const QRect& area, const QRect& room, int gap)
{
    const int w = window.width();
    const int h = window.height();
    // Along a side of the area, as near as may be to where the window stands.
    const auto inside = [](int at, int length, int low, int high) {
        return std::max(low, std::min(at, high - length + 1));
    };
    const int x = inside(window.left(), w, room.left(), room.right());
    const int y = inside(window.top(), h, room.top(), room.bottom());
    const auto fits = [&](QPoint at) { return room.contains(QRect(at, window.size())); };
    // The nearer of two places that fit, or none.
    const auto nearer = [&](QPoint a, QPoint b) -> std::optional<QPoint> {
        const auto distance = [&](QPoint p) { return (p - window.topLeft()).manhattanLength(); };
        if (fits(a) && (!fits(b) || distance(a) <= distance(b))) {
            return a;
        }
        if (fits(b)) {
            return b;
        }
        return std::nullopt;
    };
    if (const auto at = nearer(QPoint(x, area.bottom() + 1 + gap), QPoint(x, area.top() - gap - h))) {
        return *at;
    }
    if (const auto at = nearer(QPoint(area.right() + 1 + gap, y), QPoint(area.left() - gap - w, y))) {
        return *at;
    }
    return {x, y};
}

void TForm::MoveClearOf(const QRect& area, int gap)
{
    const QRect frame = frameGeometry();
    if (!frame.intersects(area)) {
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(area.center());
    const QRect room = (screen != nullptr ? screen : this->screen())->availableGeometry();
    // A window's position is its frame's.
    move(PlaceClearOf(frame, area, room, gap));
}
