#pragma once

// A window made of plain objects for driving the engine's actions, and small
// picture helpers.

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "actions.h"
#include "additive_inversion.h"
#include "multiplicative_inversion.h"
#include "plain_window.h"

namespace unveil::testing {

// A picture one row high holding the colours from left to right.
inline Picture stripOf(std::initializer_list<Channels> colors) {
  Picture picture = Picture::directColour(static_cast<std::int32_t>(colors.size()), 1);
  std::int32_t x = 0;
  for (const Channels& color : colors)
    picture.writePixel(x++, 0, packColor(color.R, color.G, color.B));
  return picture;
}

inline Channels pixelAt(const Picture& picture, std::int32_t x, std::int32_t y = 0) {
  return splitColor(picture.readPixel(x, y));
}

inline std::string show(const Channels& c) {
  std::ostringstream text;
  text << '(' << c.R << ", " << c.G << ", " << c.B << ')';
  return text.str();
}

inline bool operator==(const Channels& a, const Channels& b) {
  return a.R == b.R && a.G == b.G && a.B == b.B;
}

struct EngineFixture {
  explicit EngineFixture(const Picture& picture = Picture()) : pictures(picture) {}

  void set(Field field, const std::string& text) { fields.setText(field, text); }
  void setTriple(Field first, const std::string& a, const std::string& b, const std::string& c) {
    fields.setText(first, a);
    fields.setText(static_cast<Field>(static_cast<int>(first) + 1), b);
    fields.setText(static_cast<Field>(static_cast<int>(first) + 2), c);
  }
  std::string text(Field field) const { return fields.text(field); }
  const Picture& displayed() const { return pictures.picture(Slot::Image1); }
  const Picture& work() const { return pictures.picture(Slot::Image3); }

  // Runs the action and returns the message of the failure it ends with, or
  // "" when it completes.
  template <typename Action>
  std::string press(Action action) {
    try {
      action(context);
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "";
  }

  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures;
  ActionContext context{fields, swatches, pictures, "."};
};

// The four inversions and the two finders as callables of a context.
inline auto additive(CurveKind curve, PixelPath path = PixelPath::Tables) {
  return [=](ActionContext& context) { runInversion(context, kAdditiveInversion, curve, path); };
}
inline auto multiplicative(CurveKind curve, PixelPath path = PixelPath::Tables) {
  return
      [=](ActionContext& context) { runInversion(context, kMultiplicativeInversion, curve, path); };
}
inline auto inversionPress(const Inversion& inversion, CurveKind curve,
                           PixelPath path = PixelPath::Tables) {
  return [&inversion, curve, path](ActionContext& context) {
    runInversion(context, inversion, curve, path);
  };
}
inline auto finder(const InversionPanel& panel) {
  return [&panel](ActionContext& context) { findWhiteAndBlackPoints(context, panel); };
}

// A press's estimate from the window's fields, shown nowhere.
inline Estimate estimateFromFields(const EngineFixture& window, const Inversion& inversion,
                                   CurveKind curve) {
  NoDisplay nowhere;
  return inversion.estimate(readPressInputs(window.fields, *inversion.panel, curve, "."), nowhere);
}

inline const char* const kZeroDivide = "0 による浮動小数点数除算";
inline const char* const kInvalidOp = "不正な浮動小数点数演算命令";

}  // namespace unveil::testing
