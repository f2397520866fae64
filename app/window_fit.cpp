/*
 * Limits the opening size to the screen and keeps the picture area still by moving it down the
 * canvas as far as the canvas scrolls up.
 */
#include "window_fit.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace unveil {

QSize openingOuterSize(QSize fullSize, const QScreen* screen) {
  if (screen == nullptr) return fullSize;
  return fullSize.boundedTo(screen->availableGeometry().size());
}

PictureAreaPin::PictureAreaPin(QScrollArea* window, QWidget* pictureArea, int top)
    : QObject(window), window_(window), pictureArea_(pictureArea), top_(top) {
  connect(window->verticalScrollBar(), &QScrollBar::valueChanged, this, &PictureAreaPin::pin);
}

void PictureAreaPin::pin() {
  // Scrolling while the area is hidden leaves its position stale, so pin() has to run again once
  // it shows.
  if (pictureArea_->isHidden()) return;
  // With top 10 and a scroll value of 200 the area moves to y 210 on the canvas, which appears at
  // 10 in the window.
  pictureArea_->move(pictureArea_->x(), top_ + window_->verticalScrollBar()->value());
}

QRect PictureAreaPin::unscrolled(const QWidget* child) const {
  if (child != pictureArea_) return child->geometry();
  return QRect(QPoint(pictureArea_->x(), top_), pictureArea_->size());
}

}  // namespace unveil
