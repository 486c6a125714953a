// A fresh set of the program's three windows for each test, as start-up makes them,
// with helpers to load files and read what the panes, the log and the status show.
#pragma once

#include "Application.h"
#include "CompProgress.h"
#include "Progress.h"
#include "hikaku.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

// Steps of a normal time slice while it lives, in place of the tests' pump at every step:
// a line a step, and a paint of a shown window between them, would make loads of
// megabytes crawl (minutes under wine).
struct TNormalSteps
{
    TNormalSteps() { Application->SetPumpInterval(std::chrono::milliseconds(10)); }
    ~TNormalSteps() { Application->SetPumpInterval(std::chrono::milliseconds(0)); }
    TNormalSteps(const TNormalSteps&) = delete;
    TNormalSteps& operator=(const TNormalSteps&) = delete;
};

class FormsFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a file of that name in the test's folder; returns its path.
    QString MakeFile(const QString& name, const QByteArray& bytes);
    // Loads bytes as a file into a side through FileOpen, guarded as a menu command
    // would be (an error ends up in RecordedErrors()).
    void Load(int side, const QByteArray& bytes, const QString& name = QString());

    // The log's entries without their time stamps (the heading row excluded); a row
    // without a stamp continues the entry before it.
    QStringList LogMessages() const;
    QString Panel(int i) const;

    QTemporaryDir FDir;
    int FFileNumber = 0;
};
