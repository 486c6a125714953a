// The program's three windows with the main window on the screen, for tests that click,
// type or read what the window system sees of it.
#pragma once

#include "FormsFixture.h"

#include <QTest>

class ShownForms : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }
};
