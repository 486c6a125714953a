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
