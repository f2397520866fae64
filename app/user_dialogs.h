#pragma once

// The modal windows an action may open: the two file dialogs and the error
// box. The window asks for them through this interface so that tests can
// answer them without a modal loop.

#include <QString>
#include <optional>

namespace unveil {

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // The chosen file's full path, or nothing when the user cancels. The
  // dialog opens with `previous`, the name last chosen in it, filled in,
  // in `folder` (the loaded file's) when one is given, else in previous's.
  virtual std::optional<QString> chooseFileToOpen(const QString& previous,
                                                  const QString& folder) = 0;
  virtual std::optional<QString> chooseFileToSave(const QString& previous,
                                                  const QString& folder) = 0;

  // A modal box with an error icon and one OK button.
  virtual void showError(const QString& title, const QString& text) = 0;
};

}  // namespace unveil
