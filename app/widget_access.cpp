/*
 * Translates between the engine's plain types and Qt's, UTF-8 std::string for field text and
 * packed channels for QColor, keeping no copy: the widgets hold the values.
 */
#include "widget_access.h"

namespace unveil {

std::string LineEditFields::text(Field field) const {
  return edit(field)->text().toStdString();
}

void LineEditFields::setText(Field field, const std::string& text) {
  edit(field)->setText(QString::fromStdString(text));
}

void SwatchWidgets::setFillColor(Swatch swatch, PackedColor color) {
  const Channels channels = splitColor(color);
  // Any value other than Shape1 selects the second swatch, here and in fillColor, so both must
  // choose alike.
  SwatchWidget* widget = swatch == Swatch::Shape1 ? shape1_ : shape2_;
  widget->setFillColor(QColor(channels.R, channels.G, channels.B));
}

PackedColor SwatchWidgets::fillColor(Swatch swatch) const {
  const QColor color = (swatch == Swatch::Shape1 ? shape1_ : shape2_)->fillColor();
  return packColor(color.red(), color.green(), color.blue());
}

}  // namespace unveil
