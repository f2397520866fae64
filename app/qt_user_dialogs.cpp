#include "qt_user_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace unveil {

namespace {

// No filter, no default suffix and no title of our own. The open dialog
// accepts any name, also one that does not exist yet (the load reports it);
// the save dialog replaces a file without asking.
std::optional<QString> chooseFile(QWidget* parent, QFileDialog::AcceptMode mode,
                                  const QString& previous, const QString& folder) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (folder.isEmpty()) {
    if (!previous.isEmpty()) dialog.selectFile(previous);
  } else {
    dialog.setDirectory(folder);
    if (!previous.isEmpty()) dialog.selectFile(QFileInfo(previous).fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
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

void QtUserDialogs::showError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace unveil
