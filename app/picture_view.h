#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "picture.h"

namespace unveil {

// Shows a picture from its top-left corner, unscaled unless a scale is set;
// where the picture does not reach, the window background shows through.
//
// With a source for the loaded picture, holding the left mouse button on the
// view shows that picture instead, at the same scale, until the button is
// released: the user compares the result with what was loaded without
// throwing the result away.
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  // Shows the picture's own pixels, without copying them: the picture must
  // stay alive and unchanged until the next call (the window calls it after
  // every change of Image1).
  void showPicture(const Picture& picture);

  // Displayed pixels per picture pixel. Below 1 the picture is shown reduced
  // by averaging (picture_downscale.h), above 1 enlarged smoothly. The
  // control's size is the caller's.
  void setScale(double scale);
  double scale() const { return scale_; }

  using PictureSource = std::function<const Picture&()>;
  void setLoadedPictureSource(PictureSource source);
  // True while the left button holds the loaded picture on display.
  bool showsLoadedPicture() const { return held_.has_value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // A picture as shown: its pixels, and a reduced copy made when first
  // painted at a scale below 1 and kept until the picture or scale changes.
  struct Shown {
    QImage image;
    const Picture* picture = nullptr;
    QImage reduced;
  };
  void paintPicture(QPainter& painter, const QRect& exposed, Shown& shown);

  QImage image_;
  Shown current_;
  std::optional<Shown> held_;
  double scale_ = 1.0;
  PictureSource loadedPicture_;
};

// A QImage over the picture's pixel memory, which it neither copies nor
// owns: direct colour as RGB888, a grey palette picture as Indexed8 with its
// palette. A camera picture shows at once, with no second copy of its tens of
// megabytes.
QImage imageViewOf(const Picture& picture);

}  // namespace unveil
