// TForm: a top-level window of the program.
//
// Show shows it without waiting, normal (never minimised or maximised, whatever happened
// to it before) and in front; Showing is true from then until it is hidden.
// A form made with Qt::CustomizeWindowHint | Qt::WindowTitleHint and no button hints has
// a caption and a border and no caption buttons under a window manager too: on X11 its
// Motif hints name the decorations as well as the functions (move, and resize unless
// the size is fixed). Close runs the close request: a dialog is hidden (never
// destroyed); the main form (SetMainForm) runs OnClose and then ends the event loop.
// A close request from outside the program (a window manager's close, Alt+F4) runs
// OnCloseRequest first. Escape clicks the form's cancel button, if it has one.
// Forms are owned by whoever created them (start-up, or a test).
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

// Where a window whose frame is `window` goes so that it covers none of `area` and stays
// inside `room` (all in the same coordinates): `gap` pixels below the area or above it,
// whichever is the nearer to where it stands, else beside it, right or left, the same
// way; moved along the area's side only as far as `room` asks. Where none of them fits,
// it stays where it is, pushed inside `room`. Gives the frame's new top left.
QPoint PlaceClearOf(const QRect& window, const QRect& area, const QRect& room, int gap);

class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    void Show();
    void Close();
    bool Showing() const { return isVisible(); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // The main form's close ends the program.
    void SetMainForm(bool mainForm) { FMainForm = mainForm; }

    // Run when the window is closed, by any means, before it goes.
    std::function<void()> OnClose;
    // Asked first; returning false refuses the close request.
    std::function<bool()> OnCloseQuery;
    // Run before OnCloseQuery when the request comes from outside rather than from Close().
    std::function<void()> OnCloseRequest;

    // The button that Escape clicks, anywhere in the form (nullptr: none). Not owned.
    void SetCancelButton(QAbstractButton* button) { FCancelButton = button; }

    // When the window covers any of `area` (screen coordinates), moves it off: see
    // PlaceClearOf, inside the available area of the screen that shows `area`.
    void MoveClearOf(const QRect& area, int gap);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetFrameHints();

    bool FMainForm = false;
    bool FClosingItself = false; // inside Close()
    QPointer<QAbstractButton> FCancelButton;
};
