// TForm: a top-level window of the program.
//
// Show shows it without waiting, normal (never minimised or maximised, whatever happened
// to it before) and in front; Showing is true from then until it is hidden.
// A form made with Qt::CustomizeWindowHint | Qt::WindowTitleHint and no button hints has
// a caption and a border and no caption buttons under a window manager too: on X11 its
// Motif hints name the decorations as well as the functions (move, and resize unless
// the size is fixed). Close runs the close request: a dialog is hidden (never
// destroyed); the main form (SetMainForm) runs OnClose and then ends the event loop.
// Forms are owned by whoever created them (start-up, or a test).
#pragma once

#include <QWidget>
#include <functional>

class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    void Show();
    void Close() { close(); }
    bool Showing() const { return isVisible(); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // The main form's close ends the program.
    void SetMainForm(bool mainForm) { FMainForm = mainForm; }
    bool MainForm() const { return FMainForm; }

    // Run when the window is closed, by any means, before it goes.
    std::function<void()> OnClose;
    // Asked first; returning false refuses the close request.
    std::function<bool()> OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetFrameHints();

    bool FMainForm = false;
};
