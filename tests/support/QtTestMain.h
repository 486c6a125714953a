// What QtTestMain.cpp offers the tests.
#pragma once

#include <QStringList>

// Every error box shown so far, as "caption|text". Tests clear it before they act.
QStringList& RecordedErrors();
