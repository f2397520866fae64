#pragma once

// Qt's own texts in Japanese, to match the window: the file dialogs, the
// text fields' context menu, the message box's button.

#include <QString>
#include <QStringList>

namespace unveil {

// Where to look for qtbase_ja.qm, in order: the program's own data folder
// (<prefix>/share/unveil/translations beside <prefix>/bin, where a package
// puts its copies), then Qt's translations folder.
QStringList qtTranslationFolders();

// Installs Qt's Japanese translation from the first of `folders` that holds
// it; returns that folder, or an empty string when none does (Qt's texts then
// stay English). Needs an application object.
QString installQtTranslations(const QStringList& folders = qtTranslationFolders());

}  // namespace unveil
