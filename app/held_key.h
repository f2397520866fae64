#pragma once

// Tells when a key is pressed and released while a window is active,
// whichever of its controls has the focus; a window that loses the focus
// counts as the key released, since its release may then never arrive.

#include <QObject>
#include <functional>

class QWidget;

namespace unveil {

class HeldKey : public QObject {
  Q_OBJECT

 public:
  HeldKey(QWidget* window, int key, std::function<void(bool held)> changed);
  bool held() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHeld(bool held);

  QWidget* window_;
  int key_;
  std::function<void(bool)> changed_;
  bool held_ = false;
};

}  // namespace unveil
