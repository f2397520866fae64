#pragma once

#include <memory>

#include "user_dialogs.h"

namespace unveil {

// Other dialogs, shown with the ordinary arrow cursor even while an action
// holds the wait cursor (busy_cursor.h): the user is asked, nothing is busy.
class NormalCursorDialogs : public UserDialogs {
 public:
  explicit NormalCursorDialogs(std::unique_ptr<UserDialogs> dialogs)
      : dialogs_(std::move(dialogs)) {}

  std::optional<QString> chooseFileToOpen(const QString& previous, const QString& folder) override;
  std::optional<QString> chooseFileToSave(const QString& previous, const QString& folder) override;
  std::optional<QString> chooseFileToSaveAs(const QString& suggested,
                                            const SaveDialogLook& look) override;
  bool ask(const QString& title, const QString& question) override;
  void showError(const QString& title, const QString& text) override;

 private:
  std::unique_ptr<UserDialogs> dialogs_;
};

}  // namespace unveil
