#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "area_measure.h"
#include "picture.h"
#include "picture_orientation.h"

namespace unveil {

// Shows a picture from its top-left corner, unscaled unless a scale is set,
// turned upright as its orientation says (a camera photo's EXIF
// Orientation); where the picture does not reach, the window background
// shows through. Whatever it shows, the view speaks of the picture's stored
// pixels: the pixel under the pointer and the areas picked are in the
// coordinates the engine, recipes and unveil-cli use.
//
// With a source for the loaded picture, holding the left mouse button on the
// view shows that picture instead, at the same scale, until the button is
// released: the user compares the result with what was loaded without
// throwing the result away.
//
// Dragging with the right button draws a rectangle of picture pixels, and
// its release picks that area; a right click without moving picks the 5 × 5
// pixels around the point, cut at the picture's edges. The view tells where
// the pointer is in picture pixels, whatever the scale.
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  // Shows the picture's own pixels, without copying them: the picture must
  // stay alive and unchanged until the next call (the window calls it after
  // every change of Image1).
  void showPicture(const Picture& picture);

  // How the pictures shown from now on are turned for display (the loaded
  // picture's too); the caller sets it before showing a picture of another
  // orientation.
  void setOrientation(PictureOrientation orientation);
  const PictureOrientation& orientation() const { return orientation_; }
  // The picture's size as displayed, at scale 1.
  QSize displayedSize() const { return orientation_.displayedSize(image_.size()); }

  // Displayed pixels per picture pixel. Below 1 the picture is shown reduced
  // by averaging (picture_downscale.h), above 1 enlarged smoothly. The
  // control's size is the caller's.
  void setScale(double scale);
  double scale() const { return scale_; }

  using PictureSource = std::function<const Picture&()>;
  void setLoadedPictureSource(PictureSource source);
  // True while the left button holds the loaded picture on display.
  bool showsLoadedPicture() const { return held_.has_value(); }

  // The picture pixel under a point of the view, or none beyond the picture.
  std::optional<QPoint> picturePixelAt(QPointF position) const;
  // The rectangle of a right-button drag in progress, or of the area picked,
  // until clearPickedArea().
  const std::optional<PictureArea>& draggedArea() const { return dragged_; }
  void clearPickedArea();

  // Tells again which pixel the pointer is over, as it was last seen on
  // the screen: after the picture, the scale or the scrolling changed, the
  // pixel under a still pointer is another one.
  void reportPointerAgain();
  // The pointer in the view's coordinates, while it is over the view.
  std::optional<QPointF> pointerPosition() const;

  // Marks the pixels at 0 or 255 over the picture (clipping_mask.h).
  void setClippingShown(bool shown);
  bool clippingShown() const { return clippingShown_; }

 signals:
  // The pointer is over that picture pixel; sent again when the left
  // button's hold starts or ends, since the values shown there change.
  void pointerOverPixel(QPoint picturePixel);
  void pointerLeftPicture();
  // A right-button drag or click ended with that area; the position is the
  // pointer's on the screen.
  void areaPicked(unveil::PictureArea area, QPoint globalPosition);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void dropReducedImages();
  // A picture as shown: its pixels, and a reduced copy made when first
  // painted at a scale below 1 and kept until the picture or scale changes.
  struct Shown {
    QImage image;
    const Picture* picture = nullptr;
    QImage reduced;
    QImage reducedClipping;
  };
  void paintPicture(QPainter& painter, const QRect& exposed, Shown& shown);
  void paintClipping(QPainter& painter, const QRect& exposed, Shown& shown);
  void paintDraggedArea(QPainter& painter) const;
  // The picture pixel nearest the point, inside the picture.
  QPoint nearestPicturePixel(QPointF position) const;
  // Picture (stored) coordinates to the view's.
  QTransform pictureToView() const;
  // An image of the displayed picture's reduction (stored order) turned
  // for display.
  QImage upright(const QImage& stored) const;
  void reportPointer(QPointF position);
  void rememberPointer(QPointF position);

  QImage image_;
  Shown current_;
  std::optional<Shown> held_;
  double scale_ = 1.0;
  PictureOrientation orientation_;
  PictureSource loadedPicture_;
  bool clippingShown_ = false;
  // The right-button drag: where it started, on the view and in the picture.
  std::optional<QPointF> dragOrigin_;
  QPoint dragStartPixel_;
  std::optional<PictureArea> dragged_;
  // Where the pointer was last seen over the view, on the screen.
  std::optional<QPointF> pointerOnScreen_;
};

// A QImage over the picture's pixel memory, which it neither copies nor
// owns: direct colour as RGB888, a grey palette picture as Indexed8 with its
// palette. A camera picture shows at once, with no second copy of its tens of
// megabytes.
QImage imageViewOf(const Picture& picture);

}  // namespace unveil
