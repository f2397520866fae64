#include "picture_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace unveil {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureView::showPicture(const Picture& picture) {
  image_ = imageViewOf(picture);
  update();
}

void PictureView::paintEvent(QPaintEvent* event) {
  // Only the exposed part: a camera picture is far larger than the screen.
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), image_, event->rect());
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
