#pragma once

// The wait cursor while an action runs: a camera photograph takes a moment to
// decode, invert or encode, and the window answers no input meanwhile.
// Dialogs opened inside an action show the ordinary cursor (see
// NormalCursorDialogs).

#include <QCursor>
#include <QGuiApplication>

namespace unveil {

class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace unveil
