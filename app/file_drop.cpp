/*
 * Filters drag and drop events of the window and its drop-taking controls, claiming those that
 * carry a local file and passing that file's path to the loader.
 */
#include "file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace unveil {

namespace {

QString firstLocalFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return QString();
}

}  // namespace

FileDrop::FileDrop(QWidget* window, std::function<void(const QString&)> load)
    : QObject(window), load_(std::move(load)) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
  // Controls that take drops of their own see the drag before the window.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    // Only controls that exist by now are covered, so this object has to be created after them.
    if (control->acceptDrops()) control->installEventFilter(this);
  }
}

bool FileDrop::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      // Returning false leaves the event to the control's own handling.
      if (firstLocalFile(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = firstLocalFile(drop->mimeData());
      if (path.isEmpty()) return false;
      drop->acceptProposedAction();
      // The path is copied because the event's data ends with the drop; using this as context
      // drops the pending call if the object is destroyed first.
      QTimer::singleShot(0, this, [this, path] { load_(path); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace unveil
