#include "picture_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "picture_downscale.h"
#include "picture_zoom.h"

namespace unveil {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureView::showPicture(const Picture& picture) {
  image_ = imageViewOf(picture);
  current_ = Shown{image_, &picture, QImage()};
  update();
}

void PictureView::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  current_.reduced = QImage();
  if (held_) held_->reduced = QImage();
  update();
}

void PictureView::setLoadedPictureSource(PictureSource source) {
  loadedPicture_ = std::move(source);
  setToolTip(
      QString::fromUtf8("マウスの左ボタンを押している間は、読み込んだ画像（変換前）を表示します。\n"
                        "Ctrl+0 全体を表示、Ctrl+1 等倍、Ctrl+ホイール 拡大・縮小"));
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !loadedPicture_) {
    QWidget::mousePressEvent(event);
    return;
  }
  const Picture& loaded = loadedPicture_();
  held_ = Shown{imageViewOf(loaded), &loaded, QImage()};
  update();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !held_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  held_.reset();
  update();
}

void PictureView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintPicture(painter, event->rect(), held_ ? *held_ : current_);
}

// Only the exposed part is drawn: a camera picture is far larger than the
// screen.
void PictureView::paintPicture(QPainter& painter, const QRect& exposed, Shown& shown) {
  if (shown.image.isNull()) return;
  if (scale_ == 1.0) {
    painter.drawImage(exposed.topLeft(), shown.image, exposed);
    return;
  }
  if (scale_ < 1.0) {
    const QSize size = scaledSize(shown.image.size(), scale_);
    if (shown.reduced.size() != size) shown.reduced = downscaledImage(*shown.picture, size);
    painter.drawImage(exposed.topLeft(), shown.reduced, exposed);
    return;
  }
  // Enlarged: the picture pixels under the exposed area, with a pixel of
  // margin so the smoothing at the edges has its neighbours.
  const QRectF source(exposed.x() / scale_, exposed.y() / scale_, exposed.width() / scale_,
                      exposed.height() / scale_);
  const QRect covering =
      source.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(shown.image.rect());
  if (covering.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(exposed);
  const QRectF target(covering.x() * scale_, covering.y() * scale_, covering.width() * scale_,
                      covering.height() * scale_);
  painter.drawImage(target, shown.image, covering);
}

QImage imageViewOf(const Picture& picture) {
  const bool direct = picture.kind() == PictureKind::DirectColour;
  const auto rowBytes =
      static_cast<qsizetype>(picture.width()) * static_cast<qsizetype>(picture.bytesPerPixel());
  QImage image(picture.row(0), picture.width(), picture.height(), rowBytes,
               direct ? QImage::Format_RGB888 : QImage::Format_Indexed8);
  if (!direct) {
    QList<QRgb> colorTable;
    for (PackedColor color : picture.palette()) {
      const Channels channels = splitColor(color);
      colorTable.append(qRgb(channels.R, channels.G, channels.B));
    }
    image.setColorTable(colorTable);
  }
  return image;
}

}  // namespace unveil
