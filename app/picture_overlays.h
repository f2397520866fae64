#pragma once

// What the window shows over its picture, kept in the corners of the part of
// the picture that is visible, wherever the picture is scrolled or zoomed:
//
//   bottom left   the readout: the picture pixel under the pointer and its
//                 values, while the pointer is over the picture
//   top right     the histogram, while it is toggled on
//
// None shows until something asks for it, so the window starts as it
// always has.

#include <QObject>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace unveil {

class HistogramWidget;

class PictureOverlays : public QObject {
  Q_OBJECT

 public:
  // `view` lies on the scroll area's canvas.
  PictureOverlays(QScrollArea* scrollArea, QWidget* view);

  void showReadout(const QString& text);
  void hideReadout();
  const QLabel* readout() const { return readout_; }

  HistogramWidget* histogram() const { return histogram_; }

  // Puts each overlay in its corner of the visible picture.
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* scrollArea_;
  QWidget* view_;
  QLabel* readout_;
  HistogramWidget* histogram_;
};

}  // namespace unveil
