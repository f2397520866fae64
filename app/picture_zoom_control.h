#pragma once

// How large Image1's picture is shown, and the control's size that follows
// from it, changed by keys (which the window registers from its command
// table, window_commands.h) and gestures:
//
//   Ctrl+0            fit the whole picture right of the controls
//   Ctrl+1            actual size (the window's own way, where it starts)
//   Ctrl++ / Ctrl+-   zoom in / out around the pointer (Ctrl+= as Ctrl++)
//   Ctrl+wheel        zoom around the pointer
//   middle-button drag  pan the picture
//
// At actual size the window scrolls as a whole, the picture with the
// controls. Fitted or zoomed, the picture lies in a scroll area of its own
// filling the room right of the controls, so that only the picture scrolls
// (scroll bars, wheel, middle-button drag) and the controls stay in view.
// The mode lasts until another key changes it: loads and presses keep it.
// Only what is shown changes; the pictures in the slots never do.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

#include "picture_zoom.h"

class QScrollArea;
class QWidget;

namespace unveil {

class PictureView;

class PictureZoomControl : public QObject {
  Q_OBJECT

 public:
  // `view` lies on the scroll area's canvas; `canvasChanged` resizes the
  // canvas to its controls after the view's size has changed.
  PictureZoomControl(QWidget* window, QScrollArea* scrollArea, PictureView* view,
                     std::function<void()> canvasChanged);

  // The control's size at actual size: at start the control table's, after
  // a load the loaded picture's. Lays the view out again.
  void setActualSizeControl(QSize size);
  // The scroll area the picture scrolls in now: the window's at actual
  // size, the picture's own otherwise.
  QScrollArea* pictureScroller() const;
  void setZoom(PictureZoom zoom);
  const PictureZoom& zoom() const { return zoom_; }
  // Zooms by ladder steps keeping the picture point under `anchor` (in the
  // view's coordinates) where it is on the screen.
  void zoomAround(QPoint anchor, int steps);
  // Ctrl++ and Ctrl+-: around the mouse pointer where it is over the
  // picture, else around the middle of the picture's visible part.
  void zoomByKey(int steps);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOut();
  // The view on the picture area's canvas, with the room around it.
  void layOutCanvas();
  // Scrolls the picture area so that the view point lies at that point of
  // the screen, making room beside the view where the range falls short.
  void keepInPlace(QPointF viewPoint, QPoint onScreen);
  // The middle-button drag; true where the event is the drag's alone.
  bool pan(QEvent* event);
  QSize pictureSize() const;
  QSize fitRoom() const;
  // The view point under the mouse pointer, or the middle of the visible
  // part of the view when the pointer is elsewhere.
  QPoint keyboardAnchor() const;

  QScrollArea* scrollArea_;
  PictureView* view_;
  std::function<void()> canvasChanged_;
  // Where the view lies on the window's canvas at actual size, and where the
  // picture's own scroll area lies otherwise.
  QPoint origin_;
  QScrollArea* pictureArea_;
  QSize actualSizeControl_;
  // Room beside the view on the picture area's canvas, from the last zoom
  // around a point; none after any other change of the zoom or picture.
  QMargins room_;
  // The last point of a middle-button drag, on the screen.
  std::optional<QPointF> panFrom_;
  PictureZoom zoom_ = PictureZoom::actualSize();
  int wheelRemainder_ = 0;
};

}  // namespace unveil
