#pragma once

// How a camera photo is turned for display: the EXIF Orientation (1 to 8)
// as the geometry between the picture as stored, which the engine, the
// recipes and unveil-cli work on, and the picture as a viewer shows it
// upright. Each orientation turns rectangles into rectangles, so an area
// picked on the displayed picture is a rectangle of stored pixels.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTransform>

namespace unveil {

class PictureOrientation {
 public:
  // Stored and displayed alike (1).
  PictureOrientation() = default;
  // A value outside 1 … 8 counts as 1, as viewers take it.
  explicit PictureOrientation(int exifValue);

  int exifValue() const { return value_; }
  bool upright() const { return value_ == 1; }
  // Whether width and height trade places (5 to 8).
  bool swapsSides() const { return value_ >= 5; }
  QSize displayedSize(QSize stored) const;

  // Stored coordinates (0 … width, 0 … height) to displayed ones.
  QTransform toDisplayed(QSize stored) const;
  QPoint displayedPixel(QPoint storedPixel, QSize stored) const;
  QPoint storedPixel(QPoint displayedPixel, QSize stored) const;
  // The stored pixels a rectangle of displayed pixels covers, and back.
  QRect storedRect(QRect displayed, QSize stored) const;
  QRect displayedRect(QRect storedPixels, QSize stored) const;

  bool operator==(const PictureOrientation&) const = default;

 private:
  int value_ = 1;
};

}  // namespace unveil
