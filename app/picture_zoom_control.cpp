#include "picture_zoom_control.h"

#include <QCursor>
#include <QEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include "picture_view.h"

namespace unveil {

namespace {

// One notch of an ordinary mouse wheel.
constexpr int wheelNotch = 120;

}  // namespace

PictureZoomControl::PictureZoomControl(QWidget* window, QScrollArea* scrollArea, PictureView* view,
                                       std::function<void()> canvasChanged)
    : QObject(window),
      scrollArea_(scrollArea),
      view_(view),
      canvasChanged_(std::move(canvasChanged)),
      actualSizeControl_(view->size()) {
  const auto addKey = [window](QKeyCombination key, auto action) {
    auto* shortcut = new QShortcut(QKeySequence(key), window);
    QObject::connect(shortcut, &QShortcut::activated, window, action);
  };
  addKey(Qt::CTRL | Qt::Key_0, [this] { setZoom(PictureZoom::fit()); });
  addKey(Qt::CTRL | Qt::Key_1, [this] { setZoom(PictureZoom::actualSize()); });
  addKey(Qt::CTRL | Qt::Key_Plus, [this] { zoomAround(keyboardAnchor(), 1); });
  addKey(Qt::CTRL | Qt::Key_Equal, [this] { zoomAround(keyboardAnchor(), 1); });
  addKey(Qt::CTRL | Qt::Key_Minus, [this] { zoomAround(keyboardAnchor(), -1); });
  view_->installEventFilter(this);
  scrollArea_->installEventFilter(this);
}

void PictureZoomControl::setActualSizeControl(QSize size) {
  actualSizeControl_ = size;
  layOut();
}

void PictureZoomControl::setZoom(PictureZoom zoom) {
  zoom_ = zoom;
  layOut();
}

void PictureZoomControl::zoomAround(QPoint anchor, int steps) {
  if (steps == 0) return;
  const double oldScale = view_->scale();
  const QPointF picturePoint = QPointF(anchor) / oldScale;
  const QPoint onScreen = view_->mapTo(scrollArea_->viewport(), anchor);
  setZoom(PictureZoom::steppedFrom(oldScale, steps));
  // The canvas is resized by now, so the scroll ranges are those of the new
  // scale; scrolling puts the same picture point back under `onScreen`.
  const QPointF moved = picturePoint * view_->scale();
  const QPoint canvasPoint = view_->pos() + moved.toPoint();
  scrollArea_->horizontalScrollBar()->setValue(canvasPoint.x() - onScreen.x());
  scrollArea_->verticalScrollBar()->setValue(canvasPoint.y() - onScreen.y());
}

bool PictureZoomControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
    // Touchpads send fractions of a notch; they add up to whole steps.
    wheelRemainder_ += wheel->angleDelta().y();
    const int steps = wheelRemainder_ / wheelNotch;
    wheelRemainder_ -= steps * wheelNotch;
    zoomAround(wheel->position().toPoint(), steps);
    return true;
  }
  if (watched == scrollArea_ && event->type() == QEvent::Resize &&
      zoom_.mode() == PictureZoom::Mode::Fit) {
    layOut();
  }
  return false;
}

void PictureZoomControl::layOut() {
  const QSize picture = pictureSize();
  const double scale = zoom_.scaleFor(picture, fitRoom());
  view_->setScale(scale);
  const QSize size = zoom_.mode() == PictureZoom::Mode::ActualSize ? actualSizeControl_
                                                                   : scaledSize(picture, scale);
  view_->resize(size);
  canvasChanged_();
}

QSize PictureZoomControl::pictureSize() const {
  return view_->image().size();
}

// From the picture's corner to the visible edge of the window, less the
// margin the picture keeps above it. Scroll bars that the other controls
// need anyway take their room; the fitted picture never adds any.
QSize PictureZoomControl::fitRoom() const {
  QRect others;
  for (QObject* child : view_->parentWidget()->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget != view_ && !widget->isHidden()) others |= widget->geometry();
  }
  QSize viewport = scrollArea_->maximumViewportSize();
  const int barWidth = scrollArea_->verticalScrollBar()->sizeHint().width();
  const int barHeight = scrollArea_->horizontalScrollBar()->sizeHint().height();
  bool across = false;
  bool down = false;
  for (int pass = 0; pass < 2; ++pass) {
    across = across || others.right() + 1 > viewport.width();
    down = down || others.bottom() + 1 > viewport.height();
    viewport =
        scrollArea_->maximumViewportSize() - QSize(down ? barWidth : 0, across ? barHeight : 0);
  }
  const int margin = view_->y();
  return QSize(viewport.width() - view_->x() - margin, viewport.height() - view_->y() - margin);
}

QPoint PictureZoomControl::keyboardAnchor() const {
  const QRect visible = view_->visibleRegion().boundingRect();
  const QPoint pointer = view_->mapFromGlobal(QCursor::pos());
  if (visible.contains(pointer)) return pointer;
  return visible.isEmpty() ? QPoint(0, 0) : visible.center();
}

}  // namespace unveil
