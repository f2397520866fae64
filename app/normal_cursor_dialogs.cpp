/*
 * Each method puts an arrow cursor over the application's current one, hands its arguments
 * unchanged to the wrapped dialogs and passes their answer back. The arrow goes when the method
 * returns.
 */
#include "normal_cursor_dialogs.h"

#include <QCursor>
#include <QGuiApplication>

namespace unveil {

namespace {

// Pairs one push onto Qt's stack of override cursors with one pop, so the earlier cursor comes
// back even when a dialog throws. A copy would pop twice for one push, hence no copying.
class ArrowCursor {
 public:
  ArrowCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
  ~ArrowCursor() { QGuiApplication::restoreOverrideCursor(); }
  ArrowCursor(const ArrowCursor&) = delete;
  ArrowCursor& operator=(const ArrowCursor&) = delete;
};

}  // namespace

std::optional<QString> NormalCursorDialogs::chooseFileToOpen(const QString& previous,
                                                             const QString& folder) {
  // Needs its name: an unnamed temporary would restore the cursor before the dialog opens.
  const ArrowCursor arrow;
  return dialogs_->chooseFileToOpen(previous, folder);
}

std::optional<QString> NormalCursorDialogs::chooseFileToSave(const QString& previous,
                                                             const QString& folder) {
  const ArrowCursor arrow;
  return dialogs_->chooseFileToSave(previous, folder);
}

std::optional<QString> NormalCursorDialogs::chooseFileToSaveAs(const QString& suggested,
                                                               const SaveDialogLook& look) {
  const ArrowCursor arrow;
  return dialogs_->chooseFileToSaveAs(suggested, look);
}

bool NormalCursorDialogs::ask(const QString& title, const QString& question) {
  const ArrowCursor arrow;
  return dialogs_->ask(title, question);
}

void NormalCursorDialogs::showError(const QString& title, const QString& text) {
  const ArrowCursor arrow;
  dialogs_->showError(title, text);
}

}  // namespace unveil
