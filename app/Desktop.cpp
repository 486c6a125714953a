#include "Desktop.h"

#include "Controls.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>

QStringList ToolkitCatalogueFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

std::unique_ptr<QTranslator> InstallToolkitCatalogue(const QStringList& folders)
{
    for (const QString& folder : folders) {
        // The base module's catalogue holds the file dialog and the standard buttons.
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_ja"), folder) &&
            QCoreApplication::installTranslator(translator.get())) {
            return translator;
        }
    }
    return nullptr;
}

void SetApplicationFont()
{
    // Without a class name this also drops the per-class fonts a platform theme set,
    // such as the menus' own face.
    QApplication::setFont(ProportionalFont());
}
