/*
 * Checks what the program shares with the desktop around it: the toolkit's own translations, the
 * application font, and the desktop entry with its icons. The first two tests change state of the
 * whole QApplication, so each puts it back: the catalogue goes when its owner is destroyed, the
 * font is set again at the end. The third reads files under QUORVEL_APP_DIR and, off Windows, runs
 * an outside checker on the entry.
 */
#include "Desktop.h"
#include "QtTestMain.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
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
    // Row one must pass over a folder without the catalogue and go on to the next, row two finds
    // the copy, and row three, with an empty folder and one that does not exist, must leave the
    // texts English.
    const TRow rows[] = {
        {{empty.path(), installed}, QStringLiteral("開く"), QStringLiteral("キャンセル")},
        {{beside.path()}, QStringLiteral("開く"), QStringLiteral("キャンセル")},
        {{empty.path(), beside.path() + QStringLiteral("/none")},
         QStringLiteral("Open"),
         QStringLiteral("Cancel")},
    };
    for (const TRow& r : rows) {
        // Held for one pass of the loop: destroying a QTranslator removes it from the application,
        // so row three does not still see row two's Japanese.
        const std::unique_ptr<QTranslator> catalogue = InstallToolkitCatalogue(r.Folders);
        // Whether a catalogue is expected follows from the title: null for the row with Open, set
        // for the other two.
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
    // Qt can keep a font for one widget class apart from the general one, so each class is asked
    // by name.
    for (const char* widget : {"QMenu", "QMessageBox", "QFileDialog", "QLabel"}) {
        const QFont font = QApplication::font(widget);
        EXPECT_TRUE(font.families().contains(QStringLiteral("IPAPGothic"))) << widget;
        EXPECT_EQ(font.pixelSize(), 12) << widget;
    }
    QMenu menu;
    EXPECT_TRUE(menu.font().families().contains(QStringLiteral("IPAPGothic")));
    // The font belongs to the application, not to this test, and would stay for tests run later in
    // the same process. The checks above are EXPECTs, so a failure still reaches this line.
    QApplication::setFont(before);
}

TEST(Desktop, TheDesktopEntryValidatesAndItsIconIsDrawnAtEachSize)
{
    const QString app = QStringLiteral(QUORVEL_APP_DIR);
    const QString entry = app + QStringLiteral("/quorvel.desktop");
    // Windows has no desktop entries and no tool to check them; the entry's keys and the
    // icons, which the Windows build uses too, are still checked below.
#ifndef _WIN32
    const QString validate =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validate.isEmpty()) << "scripts/install-deps.sh installs desktop-file-utils";
    QProcess check;
    // Puts the tool's error stream into what readAll returns, so a hint printed with exit code 0
    // still fails the test.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validate, {entry});
    ASSERT_TRUE(check.waitForFinished(30000)) << "desktop-file-validate did not finish";
    EXPECT_EQ(check.exitCode(), 0);
    EXPECT_EQ(check.readAll().toStdString(), "") << "no errors and no hints";
#endif

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Japanese beside English, each with a value.
    for (const char* key : {"Name=", "Name[ja]=", "Comment=", "Comment[ja]="}) {
        const QString k = QString::fromUtf8(key);
        // The length test refuses a key with nothing after it: a bare "Name=" starts with the key
        // but is no longer than it.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(k) && l.size() > k.size();
        })) << key;
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("Name[ja]=ラビッカ")));
    // A file manager hands over the files chosen (one or two), as the command line takes them.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=Quorvel %F")));

    // Drawn at each size in the icon's sixteen colours: a picture scaled from another
    // size would have blended colours and half-transparent edges.
    const std::pair<int, const char*> icons[] = {{16, "quorvel-16.png"},
                                                 {32, "MAINICON.png"},
                                                 {48, "quorvel-48.png"},
                                                 {256, "quorvel-256.png"}};
    const QSet<QRgb> palette = {0xFF000000, 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF,
                                0xFFFF0000, 0xFF0000FF, 0xFF000080};
    for (const auto& [size, name] : icons) {
        const QImage image(app + QStringLiteral("/icon/") + QString::fromUtf8(name));
        // An image that cannot be loaded is null and has size 0x0, so it stops here too.
        ASSERT_EQ(image.size(), QSize(size, size)) << name;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int stray = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb p = argb.pixel(x, y);
                // Fully transparent pixels pass whatever their colour. The others must match with
                // their alpha: 0xFFFF0000 is in the set, 0x80FF0000 is counted as stray.
                stray += qAlpha(p) != 0 && !palette.contains(p) ? 1 : 0;
            }
        }
        EXPECT_EQ(stray, 0) << name;
    }
}

} // namespace
