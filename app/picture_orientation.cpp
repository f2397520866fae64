#include "picture_orientation.h"

#include <cmath>

namespace unveil {
namespace {

QPoint pixelAt(QPointF point) {
  return {static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y()))};
}

}  // namespace

PictureOrientation::PictureOrientation(int exifValue)
    : value_(exifValue >= 1 && exifValue <= 8 ? exifValue : 1) {}

QSize PictureOrientation::displayedSize(QSize stored) const {
  return swapsSides() ? stored.transposed() : stored;
}

QTransform PictureOrientation::toDisplayed(QSize stored) const {
  const double width = stored.width();
  const double height = stored.height();
  // displayed x = m11 x + m21 y + dx, displayed y = m12 x + m22 y + dy.
  switch (value_) {
    case 2:  // mirrored left to right
      return {-1, 0, 0, 1, width, 0};
    case 3:  // turned half round
      return {-1, 0, 0, -1, width, height};
    case 4:  // mirrored top to bottom
      return {1, 0, 0, -1, 0, height};
    case 5:  // mirrored about the diagonal from the top left
      return {0, 1, 1, 0, 0, 0};
    case 6:  // stored turned a quarter anticlockwise: shown turned clockwise
      return {0, 1, -1, 0, height, 0};
    case 7:  // mirrored about the other diagonal
      return {0, -1, -1, 0, height, width};
    case 8:  // shown turned anticlockwise
      return {0, -1, 1, 0, 0, width};
    default:
      return {};
  }
}

QPoint PictureOrientation::displayedPixel(QPoint storedPixel, QSize stored) const {
  return pixelAt(toDisplayed(stored).map(QPointF(storedPixel) + QPointF(0.5, 0.5)));
}

QPoint PictureOrientation::storedPixel(QPoint displayedPixel, QSize stored) const {
  return pixelAt(toDisplayed(stored).inverted().map(QPointF(displayedPixel) + QPointF(0.5, 0.5)));
}

QRect PictureOrientation::storedRect(QRect displayed, QSize stored) const {
  return toDisplayed(stored).inverted().mapRect(QRectF(displayed)).toAlignedRect();
}

QRect PictureOrientation::displayedRect(QRect storedPixels, QSize stored) const {
  return toDisplayed(stored).mapRect(QRectF(storedPixels)).toAlignedRect();
}

}  // namespace unveil
