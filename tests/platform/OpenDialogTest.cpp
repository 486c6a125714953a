#include "OpenDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Puts an executor in place for one test and restores the real dialog after it.
struct TScriptedDialogs
{
    explicit TScriptedDialogs(TOpenDialog::TExecutor executor)
    {
        TOpenDialog::SetExecutor(std::move(executor));
    }
    ~TScriptedDialogs() { TOpenDialog::SetExecutor(nullptr); }
};

TEST(OpenDialog, EachInstanceRemembersItsOwnNameAndCancelKeepsIt)
{
    QStringList startedWith;
    QString choose; // empty: the user cancels
    TScriptedDialogs scripted([&](TOpenDialog& dialog) {
        startedWith.append(dialog.FileName());
        if (choose.isEmpty()) {
            return false;
        }
        dialog.SetFileName(choose);
        return true;
    });
    TOpenDialog left;
    TOpenDialog right;

    choose = QStringLiteral("/data/a.bin");
    EXPECT_TRUE(left.Execute());
    choose = QStringLiteral("/data/b.bin");
    EXPECT_TRUE(right.Execute());
    choose.clear();
    EXPECT_FALSE(left.Execute());
    EXPECT_FALSE(right.Execute());

    EXPECT_EQ(startedWith, QStringList({QString(), QString(), QStringLiteral("/data/a.bin"),
                                        QStringLiteral("/data/b.bin")}));
    EXPECT_EQ(left.FileName(), QStringLiteral("/data/a.bin"));
    EXPECT_EQ(right.FileName(), QStringLiteral("/data/b.bin"));
}

TEST(OpenDialog, TheRealDialogOpensAnyFileNameStartingAtTheLastOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("まだない.bin"));

    QFileDialog dialog;
    TOpenDialog::Prepare(dialog, QDir::toNativeSeparators(missing));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.windowTitle(), QFileDialog().windowTitle()) << "the toolkit's own title";
    EXPECT_EQ(dialog.nameFilters(), QFileDialog().nameFilters()) << "no filter of its own";
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(dialog.selectedFiles(), QStringList(missing));

    // With no name yet the dialog keeps the platform's own starting folder.
    QFileDialog fresh;
    const QString before = fresh.directory().path();
    TOpenDialog::Prepare(fresh, QString());
    EXPECT_EQ(fresh.directory().path(), before);
}

// Answers the modal dialog that Execute is about to show, once it is up.
void AnswerNextDialog(QStringList& startedWith, bool accept)
{
    QTimer::singleShot(0, [&startedWith, accept] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        startedWith = dialog->selectedFiles();
        if (accept) {
            static_cast<QDialog*>(dialog)->accept(); // as the OK button does
        } else {
            dialog->reject();
        }
    });
}

TEST(OpenDialog, ExecuteShowsTheRealDialogAtTheRememberedName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("まだない.bin"));
    TOpenDialog dialog;
    dialog.SetFileName(QDir::toNativeSeparators(missing));
    QStringList startedWith;

    AnswerNextDialog(startedWith, false);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(startedWith, QStringList(missing));
    EXPECT_EQ(dialog.FileName(), QDir::toNativeSeparators(missing));

    // OK on a name that does not exist is taken as it is, with its full path.
    AnswerNextDialog(startedWith, true);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QDir::toNativeSeparators(missing));
}

} // namespace
