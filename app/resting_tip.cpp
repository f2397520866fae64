#include "resting_tip.h"

#include <QCursor>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

namespace unveil {
namespace {

constexpr int kInset = 6;
// Room the tip leaves for the readout at the bottom of the visible part; a
// visible part too short for both shows no tip (F1 lists the same).
constexpr int kReadoutRoom = 120;

}  // namespace

RestingTip::RestingTip(QWidget* widget) : QObject(widget), widget_(widget) {
  rest_.setSingleShot(true);
  rest_.setInterval(kRest);
  connect(&rest_, &QTimer::timeout, this, &RestingTip::show);
  widget->installEventFilter(this);
}

bool RestingTip::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;
    case QEvent::MouseMove:
      QToolTip::hideText();
      rest_.start();
      break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Hide:
      QToolTip::hideText();
      rest_.stop();
      break;
    default:
      break;
  }
  return false;
}

void RestingTip::show() {
  const QRect visible = widget_->visibleRegion().boundingRect();
  if (widget_->toolTip().isEmpty() || visible.height() < kReadoutRoom) return;
  const QPoint pointer = widget_->mapFromGlobal(QCursor::pos());
  // Any move of the pointer ends it.
  QToolTip::showText(widget_->mapToGlobal(visible.topLeft() + QPoint(kInset, kInset)),
                     widget_->toolTip(), widget_, QRect(pointer, QSize(1, 1)));
}

}  // namespace unveil
