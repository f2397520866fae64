/*
 * Paints a colour sample as two nested rectangles and schedules a repaint whenever the fill is
 * set.
 */
#include "swatch_widget.h"

#include <QPainter>

namespace unveil {

SwatchWidget::SwatchWidget(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void SwatchWidget::setFillColor(const QColor& color) {
  fillColor_ = color;
  update();
}

void SwatchWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // One pixel less on each side leaves the black showing as the outline: a 20 × 20 widget gets an
  // 18 × 18 fill.
  painter.fillRect(rect().adjusted(1, 1, -1, -1), fillColor_);
}

}  // namespace unveil
