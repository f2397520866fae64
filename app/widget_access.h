#pragma once

// The engine's view of the window's text fields and swatches, over the
// widgets themselves.

#include <QLineEdit>
#include <array>

#include "swatch_widget.h"
#include "window_access.h"

namespace unveil {

class LineEditFields : public TextFields {
 public:
  // The fields in their numbers' order.
  explicit LineEditFields(const std::array<QLineEdit*, kFieldCount>& edits) : edits_(edits) {}

  std::string text(Field field) const override;
  void setText(Field field, const std::string& text) override;

 private:
  QLineEdit* edit(Field field) const { return edits_[static_cast<std::size_t>(field) - 1]; }

  std::array<QLineEdit*, kFieldCount> edits_;
};

class SwatchWidgets : public Swatches {
 public:
  SwatchWidgets(SwatchWidget* shape1, SwatchWidget* shape2) : shape1_(shape1), shape2_(shape2) {}

  void setFillColor(Swatch swatch, PackedColor color) override;
  PackedColor fillColor(Swatch swatch) const override;

 private:
  SwatchWidget* shape1_;
  SwatchWidget* shape2_;
};

}  // namespace unveil
