/*
 * Implements the dialog interface with real Qt widgets, each call blocking in its own modal loop
 * until the user answers. The parent is the only state, so calls do not depend on one another.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "user_dialogs.h"

namespace unveil {

// Qt's standard file dialogs and message box, modal over `parent`.
class QtUserDialogs : public UserDialogs {
 public:
  explicit QtUserDialogs(QWidget* parent) : parent_(parent) {}

  std::optional<QString> chooseFileToOpen(const QString& previous, const QString& folder) override;
  std::optional<QString> chooseFileToSave(const QString& previous, const QString& folder) override;
  std::optional<QString> chooseFileToSaveAs(const QString& suggested,
                                            const SaveDialogLook& look) override;
  bool ask(const QString& title, const QString& question) override;
  void showError(const QString& title, const QString& text) override;

 private:
  // Becomes null when the widget is destroyed, so a later dialog opens without a parent instead of
  // using a dangling pointer.
  QPointer<QWidget> parent_;
};

}  // namespace unveil
