#pragma once

// The modal windows an action may open: the picture's two file dialogs, a
// save dialog of its own (the recipe's), a yes-or-no question and the error
// box. The window asks for them through this interface so that tests can
// answer them without a modal loop.

#include <QString>
#include <QStringList>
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

  // A save dialog with its own title and name filters (the first one
  // chosen), which adds defaultSuffix to a name typed without a suffix and
  // never asks about an existing file itself. It opens on `suggested`: a
  // full path in its folder with its name filled in, a bare name in the
  // platform's folder.
  struct SaveDialogLook {
    QString title;
    QStringList nameFilters;
    QString defaultSuffix;
  };
  virtual std::optional<QString> chooseFileToSaveAs(const QString& suggested,
                                                    const SaveDialogLook& look) = 0;

  // A modal question with a Yes and a No button, No the default (Escape and
  // closing the box answer it too): true for Yes.
  virtual bool ask(const QString& title, const QString& question) = 0;

  // A modal box with an error icon and one OK button.
  virtual void showError(const QString& title, const QString& text) = 0;
};

}  // namespace unveil
