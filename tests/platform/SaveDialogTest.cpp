/*
 * Runs the real modal save dialog through Execute and answers it from a timer, as a user would by
 * typing a name or cancelling. The first round saves under a new name; the second cancels and
 * relies on the name the first one left.
 */
#include "SaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(SaveDialog, TheRealDialogSavesUnderTheFilterAndStartsInTheLastFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TSaveDialog dialog;
    QString startedIn;
    const auto answer = [&](const QString& typed) {
        // Has to be queued before Execute, which blocks until the dialog closes; the timer fires
        // inside the dialog's own event loop. The name is captured by copy because the caller's
        // string may be gone by then.
        QTimer::singleShot(0, [&startedIn, typed] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(shown->nameFilters(), QStringList(QStringLiteral("CSV ファイル (*.csv)")));
            startedIn = QDir(shown->directory()).canonicalPath();
            if (typed.isEmpty()) {
                shown->reject();
                return;
            }
            shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            // QFileDialog makes accept protected, so it is called through QDialog, where it is
            // public.
            static_cast<QDialog*>(shown)->accept(); // as the save button does
        });
    };
    const QString csv = QStringLiteral("CSV ファイル (*.csv)");

    // A name typed without an extension gets the filter's.
    dialog.SetFileName(QDir::toNativeSeparators(folder.filePath(QStringLiteral("old.csv"))));
    answer(folder.filePath(QStringLiteral("一覧")));
    ASSERT_TRUE(dialog.Execute(csv, QStringLiteral("csv")));
    EXPECT_EQ(startedIn, QDir(folder.path()).canonicalPath());
    EXPECT_EQ(dialog.FileName(),
              QDir::toNativeSeparators(folder.filePath(QStringLiteral("一覧.csv"))));

    // Cancel keeps the name.
    answer(QString());
    EXPECT_FALSE(dialog.Execute(csv, QStringLiteral("csv")));
    EXPECT_EQ(dialog.FileName(),
              QDir::toNativeSeparators(folder.filePath(QStringLiteral("一覧.csv"))));
}

} // namespace
