/*
 * Draws a picture at a chosen scale and orientation and turns mouse positions into the picture's
 * stored pixels. Mouse handlers and setters change the state and call update(); the paint event
 * then draws the held picture if there is one, otherwise the current one, with the clipping marks
 * and the picked rectangle on top. Reduced images are made during painting and kept, so a change
 * of scale or orientation has to drop them. Pixel lookups go by the current picture even during a
 * hold, and the last pointer position is kept in screen coordinates so that it can be reported
 * again after the view moves.
 */
#include "picture_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "clipping_mask.h"
#include "picture_downscale.h"
#include "picture_zoom.h"

namespace unveil {

namespace {

// Picked by a right click without a drag: the pixels around the point.
constexpr int kClickAreaSide = 5;

// The pixels from one corner pixel to the other, both included.
PictureArea spannedArea(QPoint corner, QPoint opposite) {
  // The corners may come in either order: (7, 3) and (4, 5) give left 4, top 3, width 4 and height
  // 3.
  const int left = std::min(corner.x(), opposite.x());
  const int top = std::min(corner.y(), opposite.y());
  return {left, top, std::max(corner.x(), opposite.x()) - left + 1,
          std::max(corner.y(), opposite.y()) - top + 1};
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, move events arrive only while a button is down, and the pixel readout would
  // stop in between.
  setMouseTracking(true);
}

void PictureView::showPicture(const Picture& picture) {
  image_ = imageViewOf(picture);
  // A fresh Shown starts with null reduced images, so nothing made from the previous picture can
  // be painted. A hold in progress is left as it is.
  current_ = Shown{image_, &picture, QImage(), QImage()};
  update();
  reportPointerAgain();
}

// Made again at the next paint, for a new scale or orientation.
void PictureView::dropReducedImages() {
  current_.reduced = current_.reducedClipping = QImage();
  if (held_) held_->reduced = held_->reducedClipping = QImage();
}

void PictureView::setScale(double scale) {
  // Setting the same scale again keeps the reduced images, which are costly to rebuild for a large
  // picture.
  if (scale == scale_) return;
  scale_ = scale;
  dropReducedImages();
  update();
  reportPointerAgain();
}

void PictureView::setClippingShown(bool shown) {
  if (shown == clippingShown_) return;
  clippingShown_ = shown;
  update();
}

void PictureView::setOrientation(PictureOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  dropReducedImages();
  update();
}

std::optional<QPoint> PictureView::picturePixelAt(QPointF position) const {
  if (image_.isNull()) return std::nullopt;
  // Floor rather than a plain cast, which rounds towards zero: a position of -0.4 would become
  // pixel 0 and count as inside, while floor gives -1 and is rejected.
  const QPoint pixel(static_cast<int>(std::floor(position.x() / scale_)),
                     static_cast<int>(std::floor(position.y() / scale_)));
  // The pixel is still in displayed coordinates here, so it is checked against the displayed size
  // and only then turned into a stored one.
  if (!QRect(QPoint(), displayedSize()).contains(pixel)) return std::nullopt;
  return orientation_.storedPixel(pixel, image_.size());
}

QPoint PictureView::nearestPicturePixel(QPointF position) const {
  // Needs a size of at least 1, since the upper bound of the clamp must not fall below 0.
  const auto inside = [](double value, int size) {
    return std::clamp(static_cast<int>(std::floor(value)), 0, size - 1);
  };
  const QSize displayed = displayedSize();
  return orientation_.storedPixel({inside(position.x() / scale_, displayed.width()),
                                   inside(position.y() / scale_, displayed.height())},
                                  image_.size());
}

QTransform PictureView::pictureToView() const {
  // QTransform applies the left factor first: the picture is turned at its own size, then scaled.
  return orientation_.toDisplayed(image_.size()) * QTransform::fromScale(scale_, scale_);
}

QImage PictureView::upright(const QImage& stored) const {
  if (orientation_.upright()) return stored;
  // The same turn over the reduced picture's own size.
  return stored.transformed(orientation_.toDisplayed(stored.size()));
}

void PictureView::reportPointerAgain() {
  if (const std::optional<QPointF> position = pointerPosition()) reportPointer(*position);
}

std::optional<QPointF> PictureView::pointerPosition() const {
  if (!pointerOnScreen_) return std::nullopt;
  // The view's origin is looked up anew each time. A pointer at screen x 500 over a view at 100
  // gives 400; once the view has scrolled to 60, the same pointer gives 440.
  return *pointerOnScreen_ - QPointF(mapToGlobal(QPoint(0, 0)));
}

// From the view's own position of the pointer, which keeps its fractions
// where a mapping through the screen may round them.
void PictureView::rememberPointer(QPointF position) {
  pointerOnScreen_ = QPointF(mapToGlobal(QPoint(0, 0))) + position;
}

void PictureView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // A scroll area scrolls by moving the view under the pointer.
  reportPointerAgain();
}

void PictureView::reportPointer(QPointF position) {
  if (const std::optional<QPoint> pixel = picturePixelAt(position)) {
    emit pointerOverPixel(*pixel);
  } else {
    emit pointerLeftPicture();
  }
}

void PictureView::setLoadedPictureSource(PictureSource source) {
  loadedPicture_ = std::move(source);
  setToolTip(
      QString::fromUtf8("マウスの左ボタンを押している間は、読み込んだ画像（変換前）を表示します。\n"
                        "Ctrl+0 全体を表示、Ctrl+1 等倍、Ctrl+ホイール 拡大・縮小\n"
                        "右ドラッグ 範囲の色を白・黒の点に（右クリックは 5×5 画素）\n"
                        "Alt を押している間 値が 0 か 255 の画素を表示、Ctrl+H ヒストグラム"));
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  rememberPointer(event->position());
  if (event->button() == Qt::RightButton) {
    const std::optional<QPoint> pixel = picturePixelAt(event->position());
    // A right press beside the picture starts no drag.
    if (!pixel) return;
    dragOrigin_ = event->position();
    dragStartPixel_ = *pixel;
    return;
  }
  if (event->button() != Qt::LeftButton || !loadedPicture_) {
    QWidget::mousePressEvent(event);
    return;
  }
  const Picture& loaded = loadedPicture_();
  // Only a pointer and an uncopied image are kept, so the source's picture must stay alive and
  // unchanged until the button is released.
  held_ = Shown{imageViewOf(loaded), &loaded, QImage(), QImage()};
  update();
  reportPointer(event->position());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
  rememberPointer(event->position());
  // In a move event button() is always NoButton; the buttons held down are in buttons().
  if (dragOrigin_ && (event->buttons() & Qt::RightButton)) {
    // The nearest pixel is used so that a drag beyond the picture's edge still ends on its last
    // row or column.
    dragged_ = spannedArea(dragStartPixel_, nearestPicturePixel(event->position()));
    update();
  }
  reportPointer(event->position());
  QWidget::mouseMoveEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && dragOrigin_) {
    // Only the distance from press to release counts, so a drag brought back to its start is
    // treated as a click.
    const bool moved =
        (event->position() - *dragOrigin_).manhattanLength() >= QApplication::startDragDistance();
    PictureArea area;
    if (moved) {
      area = spannedArea(dragStartPixel_, nearestPicturePixel(event->position()));
    } else {
      // The reach is 2 pixels each way. A click on pixel (1, 10) starts the square at (-1, 8),
      // partly outside, hence the cut.
      constexpr int kReach = kClickAreaSide / 2;
      area = PictureArea{dragStartPixel_.x() - kReach, dragStartPixel_.y() - kReach, kClickAreaSide,
                         kClickAreaSide}
                 .cutTo(image_.width(), image_.height());
    }
    // The drag ends before the signal goes out, so moves that arrive while a receiver runs a menu
    // no longer stretch the rectangle.
    dragOrigin_.reset();
    // The rectangle stays while the menu for it is open.
    dragged_ = area;
    update();
    emit areaPicked(area, event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || !held_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  held_.reset();
  update();
  reportPointer(event->position());
}

void PictureView::clearPickedArea() {
  dragged_.reset();
  update();
}

void PictureView::leaveEvent(QEvent* event) {
  // A menu opened over the picture keeps the readout of where it opened.
  if (QApplication::activePopupWidget() == nullptr) {
    pointerOnScreen_.reset();
    emit pointerLeftPicture();
  }
  QWidget::leaveEvent(event);
}

void PictureView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // A reference, so that reduced images made while painting are stored in the member and found at
  // the next paint.
  Shown& shown = held_ ? *held_ : current_;
  paintPicture(painter, event->rect(), shown);
  if (clippingShown_) paintClipping(painter, event->rect(), shown);
  if (dragged_) paintDraggedArea(painter);
}

// Drawn like the picture: the exposed part only, reduced or enlarged without
// smoothing, so that every marked pixel stays a sharp mark.
void PictureView::paintClipping(QPainter& painter, const QRect& exposed, Shown& shown) {
  if (shown.image.isNull()) return;
  painter.save();
  // paintPicture may have left smoothing switched on for this painter.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (scale_ < 1.0) {
    const QSize size = scaledSize(shown.image.size(), scale_);
    if (shown.reducedClipping.isNull())
      shown.reducedClipping = upright(reducedClippingMask(*shown.picture, size));
    // The reduced mask matches the view pixel for pixel, so the exposed rectangle serves as the
    // source too.
    painter.drawImage(exposed.topLeft(), shown.reducedClipping, exposed);
  } else {
    const QTransform toView = pictureToView();
    // Rounded outwards to take in partly exposed pixels: at scale 4, view x from 10 to 22 maps to
    // 2.5 to 5.5, so pixels 2 to 5 are drawn.
    const QRect covering =
        toView.inverted().mapRect(QRectF(exposed)).toAlignedRect().intersected(shown.image.rect());
    if (!covering.isEmpty()) {
      // The clip is set before the transform because the exposed rectangle is in view coordinates.
      painter.setClipRect(exposed);
      painter.setTransform(toView);
      painter.drawImage(QRectF(covering), clippingMask(*shown.picture, covering));
    }
  }
  painter.restore();
}

// A black outline with a white dashed one over it shows on any picture.
void PictureView::paintDraggedArea(QPainter& painter) const {
  const QRectF outline =
      pictureToView().mapRect(QRectF(dragged_->x, dragged_->y, dragged_->width, dragged_->height));
  painter.save();
  // Lifts the clip that paintPicture may have set on this painter.
  painter.setClipping(false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  // A one-pixel pen covers one pixel more than the rectangle's width. Five pixels at scale 4 span
  // 20, so a rectangle 19 wide keeps the line within them.
  painter.drawRect(outline.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawRect(outline.adjusted(0, 0, -1, -1));
  painter.restore();
}

// Only the exposed part is drawn: a camera picture is far larger than the
// screen.
void PictureView::paintPicture(QPainter& painter, const QRect& exposed, Shown& shown) {
  if (shown.image.isNull()) return;
  if (scale_ == 1.0 && orientation_.upright()) {
    painter.drawImage(exposed.topLeft(), shown.image, exposed);
    return;
  }
  if (scale_ < 1.0) {
    const QSize size = scaledSize(shown.image.size(), scale_);
    // Reduced in stored order first, then turned: 4000 × 3000 at 0.25 becomes 1000 × 750, and a
    // quarter turn makes it 750 × 1000.
    if (shown.reduced.isNull()) shown.reduced = upright(downscaledImage(*shown.picture, size));
    painter.drawImage(exposed.topLeft(), shown.reduced, exposed);
    return;
  }
  // Enlarged or turned: the picture pixels under the exposed area, with a
  // pixel of margin so the smoothing at the edges has its neighbours.
  const QTransform toView = pictureToView();
  const QRect covering = toView.inverted()
                             .mapRect(QRectF(exposed))
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1)
                             .intersected(shown.image.rect());
  if (covering.isEmpty()) return;
  // At scale 1 a turned picture still maps pixel to pixel and needs no smoothing.
  if (scale_ != 1.0) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(exposed);
  if (orientation_.upright()) {
    const QRectF target(covering.x() * scale_, covering.y() * scale_, covering.width() * scale_,
                        covering.height() * scale_);
    painter.drawImage(target, shown.image, covering);
    return;
  }
  // The turn must not stay on the painter, since the marks and the outline are drawn with it
  // afterwards.
  painter.save();
  painter.setTransform(toView);
  painter.drawImage(QRectF(covering), shown.image, QRectF(covering));
  painter.restore();
}

QImage imageViewOf(const Picture& picture) {
  const bool direct = picture.kind() == PictureKind::DirectColour;
  // The row length is given because QImage otherwise expects rows padded to 4 bytes: 5 RGB pixels
  // take 15 bytes here, not 16.
  const auto rowBytes =
      static_cast<qsizetype>(picture.width()) * static_cast<qsizetype>(picture.bytesPerPixel());
  QImage image(picture.row(0), picture.width(), picture.height(), rowBytes,
               direct ? QImage::Format_RGB888 : QImage::Format_Indexed8);
  if (!direct) {
    QList<QRgb> colorTable;
    // Each pixel byte is an index into this table, so the palette's order must be kept.
    for (PackedColor color : picture.palette()) {
      const Channels channels = splitColor(color);
      colorTable.append(qRgb(channels.R, channels.G, channels.B));
    }
    image.setColorTable(colorTable);
  }
  return image;
}

}  // namespace unveil
