/*
 * Lays a text label and a histogram over a scrolled picture. Both are children of the scroll
 * area's viewport, so they do not scroll along with the picture. Scrolling, and a resize or move
 * of the viewport or the view, lead to place(), which works out both corners afresh.
 */
#include "picture_overlays.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "histogram_widget.h"

namespace unveil {
namespace {

constexpr int kInset = 6;

QLabel* overlayLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setStyleSheet(
      QStringLiteral("QLabel { background: rgba(0, 0, 0, 170); color: white; padding: 3px 6px; }"));
  // Without this the label would take the pointer from the picture beneath it.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setTextFormat(Qt::PlainText);
  label->hide();
  return label;
}

}  // namespace

PictureOverlays::PictureOverlays(QScrollArea* scrollArea, QWidget* view)
    : QObject(scrollArea), scrollArea_(scrollArea), view_(view) {
  QWidget* viewport = scrollArea->viewport();
  readout_ = overlayLabel(viewport, "PictureReadout");
  histogram_ = new HistogramWidget(viewport);
  histogram_->setObjectName(QStringLiteral("PictureHistogram"));
  histogram_->hide();
  viewport->installEventFilter(this);
  view->installEventFilter(this);
  // Scrolling moves the canvas, not the view within its parent, so the event filter alone would
  // miss it.
  for (QScrollBar* bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, &PictureOverlays::place);
}

void PictureOverlays::showReadout(const QString& text) {
  readout_->setText(text);
  // Comes before place(), which uses the label's height.
  readout_->adjustSize();
  place();
  readout_->show();
  readout_->raise();
}

void PictureOverlays::hideReadout() {
  readout_->hide();
}

void PictureOverlays::place() {
  QWidget* viewport = scrollArea_->viewport();
  // The part of the view that shows: cut by every widget it lies in (the
  // picture's own scroll area when fitted or zoomed) and by the viewport.
  QRect visible = QRect(view_->mapTo(viewport, QPoint(0, 0)), view_->size());
  for (QWidget* parent = view_->parentWidget(); parent != nullptr && parent != viewport;
       parent = parent->parentWidget())
    visible &= QRect(parent->mapTo(viewport, QPoint(0, 0)), parent->size());
  visible &= viewport->rect();
  // With nothing of the view showing, both overlays stay where they were.
  if (visible.isEmpty()) return;
  const QRect room = visible.adjusted(kInset, kInset, -kInset, -kInset);
  histogram_->fitInto(room.size());
  // QRect::bottom() is the last row inside, hence the + 1: for rows 6 to 105 and a label 20 high,
  // the top is 105 + 1 - 20 = 86.
  readout_->move(room.left(), room.bottom() + 1 - readout_->height());
  histogram_->move(room.right() + 1 - histogram_->width(), room.top());
}

bool PictureOverlays::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Resize || type == QEvent::Move) place();
  return false;
}

}  // namespace unveil
