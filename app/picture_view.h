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
  // Shows the picture's own pixels, without copying them: the picture must
  // stay alive and unchanged until the next call (the window calls it after
  // every change of Image1).
  void showPicture(const Picture& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// A QImage over the picture's pixel memory, which it neither copies nor
// owns: direct colour as RGB888, a grey palette picture as Indexed8 with its
// palette. A camera picture shows at once, with no second copy of its tens of
// megabytes.
QImage imageViewOf(const Picture& picture);

}  // namespace unveil
