#pragma once

// The window on a screen that cannot hold it (a laptop's 1366 × 768, or a
// 1920 × 1080 display scaled to 125 %): it opens at the screen's available
// area instead of its own size, its content scrolls as a whole so that
// every control can be reached, and the picture's own area (fitted or
// zoomed) is pinned to the top of what the window shows, so that the
// picture stays in view while the controls scroll past it. Where the screen
// holds the window nothing scrolls, and nothing changes.

#include <QObject>
#include <QRect>
#include <QSize>

class QScreen;
class QScrollArea;
class QWidget;

namespace unveil {

// The window's outer size on `screen`: `fullSize`, cut to the screen's
// available area (in the screen's logical pixels, after its scaling).
QSize openingOuterSize(QSize fullSize, const QScreen* screen);

class PictureAreaPin : public QObject {
  Q_OBJECT

 public:
  // `pictureArea` lies on the canvas of `window` at `top` when unscrolled.
  PictureAreaPin(QScrollArea* window, QWidget* pictureArea, int top);

  // Moves the picture's area, while it shows, to the top of the window's
  // visible part.
  void pin();
  // Where a child of the canvas lies when nothing is scrolled: the canvas
  // must hold that, not the pinned place, which follows the scrolling.
  QRect unscrolled(const QWidget* child) const;

 private:
  QScrollArea* window_;
  QWidget* pictureArea_;
  int top_;
};

}  // namespace unveil
