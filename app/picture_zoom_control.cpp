#include "picture_zoom_control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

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
      origin_(view->pos()),
      pictureArea_(new QScrollArea(view->parentWidget())),
      actualSizeControl_(view->size()) {
  pictureArea_->setObjectName(QStringLiteral("PictureArea"));
  pictureArea_->setFrameShape(QFrame::NoFrame);
  pictureArea_->setWidgetResizable(false);
  pictureArea_->setFocusPolicy(Qt::NoFocus);
  pictureArea_->viewport()->setBackgroundRole(QPalette::Button);
  // The picture area's canvas: the view, with room around it where a zoom
  // needs it to keep a point in place (zoomAround).
  auto* canvas = new QWidget;
  canvas->setBackgroundRole(QPalette::Button);
  pictureArea_->setWidget(canvas);
  pictureArea_->hide();
  view_->installEventFilter(this);
  scrollArea_->installEventFilter(this);
  // At actual size the window scrolls the view's canvas, which moves the
  // view under the pointer without moving it on the canvas.
  for (QScrollBar* bar : {scrollArea_->horizontalScrollBar(), scrollArea_->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, view_, &PictureView::reportPointerAgain);
}

void PictureZoomControl::setActualSizeControl(QSize size) {
  actualSizeControl_ = size;
  room_ = {};
  layOut();
}

void PictureZoomControl::setZoom(PictureZoom zoom) {
  zoom_ = zoom;
  room_ = {};
  layOut();
}

QScrollArea* PictureZoomControl::pictureScroller() const {
  return view_->parentWidget() == pictureArea_->widget() ? pictureArea_ : scrollArea_;
}

void PictureZoomControl::zoomAround(QPoint anchor, int steps) {
  if (steps == 0) return;
  const double oldScale = view_->scale();
  const QPointF picturePoint = QPointF(anchor) / oldScale;
  // On the screen, since the view may move into the picture's own area.
  const QPoint onScreen = view_->mapToGlobal(anchor);
  room_ = {};
  setZoom(PictureZoom::steppedFrom(oldScale, steps));
  // The scroll ranges are those of the new scale by now; scrolling puts the
  // same picture point back under the same place on the screen.
  QScrollArea* scroller = pictureScroller();
  if (scroller == pictureArea_) {
    keepInPlace(picturePoint * view_->scale(), onScreen);
  } else {
    const QPoint inViewport = scroller->viewport()->mapFromGlobal(onScreen);
    const QPoint scrolledPoint = view_->pos() + (picturePoint * view_->scale()).toPoint();
    scroller->horizontalScrollBar()->setValue(scrolledPoint.x() - inViewport.x());
    scroller->verticalScrollBar()->setValue(scrolledPoint.y() - inViewport.y());
  }
  view_->reportPointerAgain();
}

// Where the view's scroll range cannot bring the point there (a picture
// just larger than the room, zoomed in from fit), the canvas gets room
// beside the view: a point near the edge stays where it was rather than
// jumping by the rest of the range.
void PictureZoomControl::keepInPlace(QPointF viewPoint, QPoint onScreen) {
  QWidget* viewport = pictureArea_->viewport();
  QPoint wanted;
  // Twice: the room may bring scroll bars, which narrow the viewport.
  for (int pass = 0; pass < 2; ++pass) {
    // Where the view must lie in the viewport.
    wanted = viewport->mapFromGlobal(onScreen) - viewPoint.toPoint();
    const QSize view = view_->size();
    const QSize shown = viewport->size();
    room_ = QMargins(std::max(wanted.x(), 0), std::max(wanted.y(), 0),
                     std::max(-wanted.x() - (view.width() - shown.width()), 0),
                     std::max(-wanted.y() - (view.height() - shown.height()), 0));
    layOutCanvas();
  }
  pictureArea_->horizontalScrollBar()->setValue(room_.left() - wanted.x());
  pictureArea_->verticalScrollBar()->setValue(room_.top() - wanted.y());
}

void PictureZoomControl::layOutCanvas() {
  view_->move(room_.left(), room_.top());
  pictureArea_->widget()->resize(view_->size().grownBy(room_));
}

void PictureZoomControl::zoomByKey(int steps) {
  zoomAround(keyboardAnchor(), steps);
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
  if (watched == view_) return pan(event);
  if (watched == scrollArea_ && event->type() == QEvent::Resize &&
      zoom_.mode() != PictureZoom::Mode::ActualSize) {
    layOut();
  }
  return false;
}

bool PictureZoomControl::pan(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::MiddleButton) {
    panFrom_ = mouse->globalPosition();
    return true;
  }
  if (!panFrom_) return false;
  if (type == QEvent::MouseMove && (mouse->buttons() & Qt::MiddleButton)) {
    const QPoint moved = (mouse->globalPosition() - *panFrom_).toPoint();
    panFrom_ = mouse->globalPosition();
    QScrollArea* scroller = pictureScroller();
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->value() - moved.x());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->value() - moved.y());
    return false;
  }
  if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::MiddleButton) {
    panFrom_.reset();
    return true;
  }
  return false;
}

void PictureZoomControl::layOut() {
  const QSize picture = pictureSize();
  if (zoom_.mode() == PictureZoom::Mode::ActualSize) {
    if (view_->parentWidget() == pictureArea_->widget()) {
      view_->setParent(pictureArea_->parentWidget());
      view_->move(origin_);
      view_->show();
      pictureArea_->hide();
    }
    view_->setScale(1.0);
    view_->resize(actualSizeControl_);
  } else {
    const QSize room = fitRoom();
    pictureArea_->setGeometry(QRect(origin_, room));
    if (view_->parentWidget() != pictureArea_->widget()) {
      view_->setParent(pictureArea_->widget());
      view_->show();
      pictureArea_->show();
    }
    const double scale = zoom_.scaleFor(picture, room);
    view_->setScale(scale);
    view_->resize(scaledSize(picture, scale));
    layOutCanvas();
  }
  canvasChanged_();
  view_->reportPointerAgain();
}

QSize PictureZoomControl::pictureSize() const {
  return view_->displayedSize();
}

// From the picture's corner to the visible edge of the window, less the
// margin the picture keeps above it. Scroll bars that the other controls
// need anyway take their room; the fitted picture never adds any.
QSize PictureZoomControl::fitRoom() const {
  QRect others;
  // The canvas's other children: the controls.
  for (QObject* child : pictureArea_->parentWidget()->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget != view_ && widget != pictureArea_ && !widget->isHidden())
      others |= widget->geometry();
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
  const int margin = origin_.y();
  return QSize(std::max(viewport.width() - origin_.x() - margin, 1),
               std::max(viewport.height() - origin_.y() - margin, 1));
}

QPoint PictureZoomControl::keyboardAnchor() const {
  const QRect visible = view_->visibleRegion().boundingRect();
  const std::optional<QPointF> pointer = view_->pointerPosition();
  if (pointer && visible.contains(pointer->toPoint())) return pointer->toPoint();
  return visible.isEmpty() ? QPoint(0, 0) : visible.center();
}

}  // namespace unveil
