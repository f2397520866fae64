#include "start_file.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "main_window.h"

namespace unveil {

namespace {

// Waits for the window's first exposure, then loads the file from the event
// loop and goes away.
class LoadWhenExposed : public QObject {
 public:
  LoadWhenExposed(TForm1& window, QString path)
      : QObject(&window), window_(window), path_(std::move(path)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, &window_,
                         [window = &window_, path = path_] { window->loadPictureFile(path); });
      deleteLater();
    }
    return false;
  }

 private:
  TForm1& window_;
  QString path_;
};

}  // namespace

void loadOnceShown(TForm1& window, const QString& path) {
  window.winId();  // makes the native window, whose exposure is awaited
  QWindow* handle = window.windowHandle();
  if (window.isVisible() && handle->isExposed()) {
    QTimer::singleShot(0, &window, [&window, path] { window.loadPictureFile(path); });
    return;
  }
  handle->installEventFilter(new LoadWhenExposed(window, path));
}

}  // namespace unveil
