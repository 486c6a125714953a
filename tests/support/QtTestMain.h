// What QtTestMain.cpp offers the tests.
#pragma once

#include <QStringList>

// Every error box shown so far, as "caption|text". Tests clear it before they act.
QStringList& RecordedErrors();

// Every question box asked so far, as "caption|text"; each is answered No unless a test
// replaces the box.
QStringList& RecordedQuestions();
