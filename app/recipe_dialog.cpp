/*
 * Runs the recipe's save dialogue with the user: suggest a name, let the dialog pick a path, and
 * ask before an existing file is taken. The file dialog itself does not confirm, so the loop in
 * chooseRecipeFile is where that question is put. Nothing is written here; the caller gets a path
 * or nullopt.
 */
#include "recipe_dialog.h"

#include <QDir>
#include <QFileInfo>

namespace unveil {

QString suggestedRecipeName(const QString& loadedPath, const QString& lastFolder) {
  static const QString kEnding = QStringLiteral(".recipe.json");
  if (!loadedPath.isEmpty()) {
    const QFileInfo photo(loadedPath);
    // completeBaseName() drops only the last suffix: "/p/a.b.jpg" gives "/p/a.b.recipe.json".
    return QDir(photo.absolutePath()).filePath(photo.completeBaseName() + kEnding);
  }
  const QString name = QStringLiteral("sample") + kEnding;
  return lastFolder.isEmpty() ? name : QDir(lastFolder).filePath(name);
}

UserDialogs::SaveDialogLook recipeDialogLook() {
  return {QStringLiteral("レシピを名前を付けて保存"),
          {QStringLiteral("レシピ (*.json)"), QStringLiteral("すべてのファイル (*)")},
          QStringLiteral("json")};
}

QString replaceQuestion(const QString& path) {
  return QStringLiteral("ファイル \"%1\" は既にあります。置き換えますか？").arg(path);
}

std::optional<QString> chooseRecipeFile(UserDialogs& dialogs, const QString& suggested) {
  const UserDialogs::SaveDialogLook look = recipeDialogLook();
  QString offered = suggested;
  for (;;) {
    const std::optional<QString> chosen = dialogs.chooseFileToSaveAs(offered, look);
    if (!chosen) return std::nullopt;
    // A folder is not asked about: writing to it fails with the window's
    // message.
    const QFileInfo existing(*chosen);
    // A new name needs no question and is returned at once.
    if (!existing.exists() || existing.isDir()) return chosen;
    if (dialogs.ask(look.title, replaceQuestion(*chosen))) return chosen;
    // After a no, the refused path becomes the next suggestion, so the user keeps the folder and
    // name and can edit them.
    offered = *chosen;
  }
}

}  // namespace unveil
