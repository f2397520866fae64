/*
 * Watches the whole application's events to track one key for one window, reporting only changes
 * of state and consuming nothing.
 */
#include "held_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace unveil {

HeldKey::HeldKey(QWidget* window, int key, std::function<void(bool held)> changed)
    : QObject(window), window_(window), key_(key), changed_(std::move(changed)) {
  qApp->installEventFilter(this);
}

void HeldKey::setHeld(bool held) {
  // One key press can pass the filter several times as it travels from a control to its parents;
  // only the first gets through.
  if (held == held_) return;
  held_ = held;
  changed_(held);
}

bool HeldKey::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat also sends releases, which would make a held key flicker.
    if (key->key() == key_ && !key->isAutoRepeat() && window_->isActiveWindow())
      setHeld(type == QEvent::KeyPress);
  } else if (type == QEvent::WindowDeactivate && watched == window_) {
    setHeld(false);
  }
  return false;
}

}  // namespace unveil
