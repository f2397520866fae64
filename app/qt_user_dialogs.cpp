#include "qt_user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace unveil {

namespace {

// No filter, no default suffix and no title of our own. The open dialog
// accepts any name, also one that does not exist yet (the load reports it);
// the save dialog replaces a file without asking.
std::optional<QString> chooseFile(QWidget* parent, QFileDialog::AcceptMode mode,
                                  const QString& previous) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!previous.isEmpty()) dialog.selectFile(previous);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace

std::optional<QString> QtUserDialogs::chooseFileToOpen(const QString& previous) {
  return chooseFile(parent_, QFileDialog::AcceptOpen, previous);
}

std::optional<QString> QtUserDialogs::chooseFileToSave(const QString& previous) {
  return chooseFile(parent_, QFileDialog::AcceptSave, previous);
}

void QtUserDialogs::showError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace unveil
