#pragma once

#include <QImage>
#include <QWidget>

#include "picture.h"

namespace unveil {

// Shows a picture unscaled from its top-left corner; where the picture does
// not reach, the window background shows through.
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  // Converted once here, so painting only blits.
  void showPicture(const Picture& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// The picture as a QImage: direct colour as RGB888, a grey palette picture
// as Indexed8 with its palette.
QImage toImage(const Picture& picture);

}  // namespace unveil
