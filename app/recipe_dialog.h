#pragma once

// The recipe's own save dialog (Ctrl+E): its title and filters, the name it
// suggests, and the question before it replaces a file, so that a recipe is
// never written over a photograph unasked.

#include <QString>
#include <optional>

#include "user_dialogs.h"

namespace unveil {

// "<the photo's name without its extension>.recipe.json" in the loaded
// photo's folder; for the sample picture (no loaded path) "sample.recipe.json"
// in lastFolder, the folder last chosen in one of the window's dialogs, or
// in the platform's folder when none was.
QString suggestedRecipeName(const QString& loadedPath, const QString& lastFolder);

// The dialog's title and filters: "レシピを名前を付けて保存", the recipe files
// (*.json) and all files; a name typed without a suffix gets ".json".
UserDialogs::SaveDialogLook recipeDialogLook();

// "ファイル "<path>" は既にあります。置き換えますか？", asked under the dialog's
// title.
QString replaceQuestion(const QString& path);

// The file to write the recipe to, or nothing when the user cancels. An
// existing file is chosen only when the user answers yes to replacing it;
// no opens the dialog again on the same name.
std::optional<QString> chooseRecipeFile(UserDialogs& dialogs, const QString& suggested);

}  // namespace unveil
