#include "Desktop.h"
#include "QtTestMain.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Desktop, TheToolkitSpeaksJapaneseFromTheFirstFolderWithItsCatalogueAndEnglishWithout)
{
    const QString installed = ToolkitCatalogueFolders().last();
    ASSERT_TRUE(QFile::exists(installed + QStringLiteral("/qtbase_ja.qm")))
        << "the toolkit's translations are not installed in " << installed.toStdString();
    QTemporaryDir empty;
    QTemporaryDir beside;
    ASSERT_TRUE(empty.isValid() && beside.isValid());
    // A packaged program brings its own copy in a folder beside the executable.
    ASSERT_TRUE(QFile::copy(installed + QStringLiteral("/qtbase_ja.qm"),
                            beside.filePath(QStringLiteral("qtbase_ja.qm"))));

    struct TRow
    {
        QStringList Folders;
        QString OpenTitle;
        QString CancelButton;
    };
    const TRow rows[] = {
        {{empty.path(), installed}, QStringLiteral("開く"), QStringLiteral("キャンセル")},
        {{beside.path()}, QStringLiteral("開く"), QStringLiteral("キャンセル")},
        {{empty.path(), beside.path() + QStringLiteral("/none")},
         QStringLiteral("Open"),
         QStringLiteral("Cancel")},
    };
    for (const TRow& r : rows) {
        const std::unique_ptr<QTranslator> catalogue = InstallToolkitCatalogue(r.Folders);
        EXPECT_EQ(catalogue != nullptr, r.OpenTitle != QStringLiteral("Open"))
            << r.Folders.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QFileDialog().windowTitle(), r.OpenTitle);
        QMessageBox box(QMessageBox::Critical, QString(), QString(), QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), r.CancelButton);
    }
}

TEST(Desktop, MenusAndMessageBoxesUseTheProportionalFace)
{
    const QFont before = QApplication::font();
    SetApplicationFont();
    for (const char* widget : {"QMenu", "QMessageBox", "QFileDialog", "QLabel"}) {
        const QFont font = QApplication::font(widget);
        EXPECT_TRUE(font.families().contains(QStringLiteral("IPAPGothic"))) << widget;
        EXPECT_EQ(font.pixelSize(), 12) << widget;
    }
    QMenu menu;
    EXPECT_TRUE(menu.font().families().contains(QStringLiteral("IPAPGothic")));
    QApplication::setFont(before);
}

} // namespace
