// What makes the program at home on a Japanese desktop whatever the system's language:
// the toolkit's own texts (file dialogs, standard buttons) in Japanese, and one
// proportional Japanese face for every window, menu and dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

// Where the toolkit's Japanese catalogue is looked for, in this order: `translations`
// beside the executable (where a packaged program brings its own), then the folder of
// the toolkit's installed translations.
QStringList ToolkitCatalogueFolders();

// Installs the toolkit's Japanese catalogue from the first folder that has it. Returns
// the installed translator, which must live while the application does, or nullptr
// when no folder has it: the toolkit's texts then stay English and nothing fails.
std::unique_ptr<QTranslator> InstallToolkitCatalogue(const QStringList& folders);

// The application's font for everything that sets none of its own (menus, drop-down
// menus, dialogs, message boxes): the proportional Japanese face. Panes and the log
// keep their fixed-pitch face.
void SetApplicationFont();
