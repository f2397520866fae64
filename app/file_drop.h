#pragma once

// Loading a file by dropping it on the window. A drag that carries local
// files is taken anywhere on the window, also over a text field (which would
// otherwise type the file's name into itself); other drags (text) go on to
// the control under the pointer as before.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace unveil {

class FileDrop : public QObject {
  Q_OBJECT

 public:
  // Calls `load` with the first dropped local file's path, once the drop has
  // finished (so an error box does not hold up the program the file came
  // from).
  FileDrop(QWidget* window, std::function<void(const QString&)> load);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> load_;
};

}  // namespace unveil
