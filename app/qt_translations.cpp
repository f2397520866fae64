/*
 * Tries the given folders in order and stops at the first Japanese catalogue that loads, so the
 * program's own copy wins over Qt's.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace unveil {

QStringList qtTranslationFolders() {
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/unveil/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString installQtTranslations(const QStringList& folders) {
  for (const QString& folder : folders) {
    // Owned by the application, since installTranslator takes no ownership and the translator must
    // outlive this call.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
      QCoreApplication::installTranslator(translator);
      return folder;
    }
    // Otherwise each failed attempt would stay as the application's child until exit.
    delete translator;
  }
  return QString();
}

}  // namespace unveil
