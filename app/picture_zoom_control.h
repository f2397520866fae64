#pragma once

// The keys and gestures that change how large Image1's picture is shown, and
// the control's size that follows from it:
//
//   Ctrl+0            fit the whole picture right of the controls
//   Ctrl+1            actual size (the window's own way, where it starts)
//   Ctrl++ / Ctrl+-   zoom in / out around the pointer (Ctrl+= as Ctrl++)
//   Ctrl+wheel        zoom around the pointer
//
// The mode lasts until another key changes it: loads and presses keep it.
// Only what is shown changes; the pictures in the slots never do.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>

#include "picture_zoom.h"

class QScrollArea;
class QWidget;

namespace unveil {

class PictureView;

class PictureZoomControl : public QObject {
  Q_OBJECT

 public:
  // `view` lies on the scroll area's canvas; `canvasChanged` resizes the
  // canvas to its controls after the view's size has changed. The keys are
  // shortcuts of `window`.
  PictureZoomControl(QWidget* window, QScrollArea* scrollArea, PictureView* view,
                     std::function<void()> canvasChanged);

  // The control's size at actual size: at start the control table's, after
  // a load the loaded picture's. Lays the view out again.
  void setActualSizeControl(QSize size);
  void setZoom(PictureZoom zoom);
  const PictureZoom& zoom() const { return zoom_; }
  // Zooms by ladder steps keeping the picture point under `anchor` (in the
  // view's coordinates) where it is on the screen.
  void zoomAround(QPoint anchor, int steps);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOut();
  QSize pictureSize() const;
  QSize fitRoom() const;
  // The view point under the mouse pointer, or the middle of the visible
  // part of the view when the pointer is elsewhere.
  QPoint keyboardAnchor() const;

  QScrollArea* scrollArea_;
  PictureView* view_;
  std::function<void()> canvasChanged_;
  QSize actualSizeControl_;
  PictureZoom zoom_ = PictureZoom::actualSize();
  int wheelRemainder_ = 0;
};

}  // namespace unveil
