#pragma once

// Mouse gestures on a control of the window, sent as the platform sends
// them: one event, or a whole drag.

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

namespace unveil::testing {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A press of `button` at `from`, a move to `to` and the release there; from
// and to the same point, a click.
inline void drag(QWidget* widget, Qt::MouseButton button, QPointF from, QPointF to) {
  sendMouse(widget, QEvent::MouseButtonPress, from, button, button);
  if (from != to) sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, button);
  sendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// The gesture that picks an area of the picture.
inline void rightDrag(QWidget* widget, QPointF from, QPointF to) {
  drag(widget, Qt::RightButton, from, to);
}

}  // namespace unveil::testing
