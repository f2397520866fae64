/*
 * Builds each dialog on the stack, runs it modally with exec() and turns the outcome into a plain
 * value, so no dialog outlives its call. The two picture choosers share one helper and differ only
 * in the accept mode, while the recipe's chooser is configured from the look its caller passes.
 * Cancelling a file dialog gives nullopt, never an empty string. Neither save path asks about
 * replacing a file.
 */
#include "qt_user_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace unveil {

namespace {

// The picture's dialogs: no filter, no default suffix and no title of our
// own. The open dialog
// accepts any name, also one that does not exist yet (the load reports it);
// the save dialog replaces a file without asking.
std::optional<QString> chooseFile(QWidget* parent, QFileDialog::AcceptMode mode,
                                  const QString& previous, const QString& folder) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // With no folder given, the full previous path goes to selectFile, which also takes the dialog
  // to that file's folder.
  if (folder.isEmpty()) {
    if (!previous.isEmpty()) dialog.selectFile(previous);
  } else {
    dialog.setDirectory(folder);
    // Only the bare name is passed here: a full path would move the dialog back to the previous
    // file's folder and undo setDirectory.
    if (!previous.isEmpty()) dialog.selectFile(QFileInfo(previous).fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog without a usable name counts as cancelled, so a returned path is never
  // empty.
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace

std::optional<QString> QtUserDialogs::chooseFileToOpen(const QString& previous,
                                                       const QString& folder) {
  return chooseFile(parent_, QFileDialog::AcceptOpen, previous, folder);
}

std::optional<QString> QtUserDialogs::chooseFileToSave(const QString& previous,
                                                       const QString& folder) {
  return chooseFile(parent_, QFileDialog::AcceptSave, previous, folder);
}

std::optional<QString> QtUserDialogs::chooseFileToSaveAs(const QString& suggested,
                                                         const SaveDialogLook& look) {
  QFileDialog dialog(parent_, look.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The caller asks in the window's words, after the dialog has closed.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(look.nameFilters);
  dialog.setDefaultSuffix(look.defaultSuffix);
  const QFileInfo place(suggested);
  // A bare name has no slash and leaves the dialog's starting folder alone, because absolutePath()
  // would resolve it against the working directory. "/a/b/x.recipe.json" opens in "/a/b" with
  // "x.recipe.json" filled in.
  if (suggested.contains(QLatin1Char('/'))) dialog.setDirectory(place.absolutePath());
  if (!suggested.isEmpty()) dialog.selectFile(place.fileName());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first();
}

bool QtUserDialogs::ask(const QString& title, const QString& question) {
  QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                  parent_);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  // exec() returns the standard button that ended the box, so every outcome but Yes is a no.
  return box.exec() == QMessageBox::Yes;
}

void QtUserDialogs::showError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace unveil
