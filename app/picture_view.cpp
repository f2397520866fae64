#include "picture_view.h"

#include <QPainter>
#include <cstring>

namespace unveil {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureView::showPicture(const Picture& picture) {
  image_ = toImage(picture);
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

QImage toImage(const Picture& picture) {
  const bool direct = picture.kind() == PictureKind::DirectColour;
  QImage image(picture.width(), picture.height(),
               direct ? QImage::Format_RGB888 : QImage::Format_Indexed8);
  // Qt reports a picture too large for memory as a null image, not as an
  // exception; the view then shows the background instead of crashing.
  if (image.isNull()) return image;
  if (!direct) {
    QList<QRgb> colorTable;
    for (PackedColor color : picture.palette()) {
      const Channels channels = splitColor(color);
      colorTable.append(qRgb(channels.R, channels.G, channels.B));
    }
    image.setColorTable(colorTable);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * picture.bytesPerPixel();
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    std::memcpy(image.scanLine(y), picture.row(y), rowBytes);
  }
  return image;
}

}  // namespace unveil
