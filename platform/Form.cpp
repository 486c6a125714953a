#include "Form.h"

#include "Application.h"

#include <QCloseEvent>
#include <QCoreApplication>

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::closeEvent(QCloseEvent* event)
{
    bool allowed = true;
    Application->Guard([&] {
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
