/*
 * One InversionCase drives both sides of a comparison. WindowByHand replays it in its constructor,
 * where finder and presses share one ActionContext, and settingsOf turns it into Settings for the
 * command line's run. A test then compares the panel's fields and displayed() with that outcome.
 */
#pragma once

// The window's panel after one user's work on a loaded picture, done through
// plain objects: the finder unless the points are typed, then the presses.
// What unveil-cli gives must equal it.

#include <optional>

#include "actions.h"
#include "plain_window.h"
#include "plan.h"

namespace unveil::testing {

struct InversionCase {
  const char* name;
  Operation operation;
  CurveKind curve;
  std::optional<FieldTexts> white;
  std::optional<FieldTexts> black;
  int passes;
};

struct WindowByHand {
  WindowByHand(const Picture& loaded, const InversionCase& c) : pictures(loaded) {
    const bool additive = c.operation == Operation::Additive;
    const Field firstWhite = additive ? Field::Edit5 : Field::Edit14;
    const Field firstBlack = additive ? Field::Edit10 : Field::Edit17;
    // One missing point is enough to run the finder. Typed texts go in afterwards, so with only
    // white typed, black stays as found.
    if (!c.white || !c.black) {
      findWhiteAndBlackPoints(context, additive ? Panel::Additive : Panel::Multiplicative);
    }
    for (int channel = 0; channel < 3; ++channel) {
      if (c.white) fields.setText(nth(firstWhite, channel), (*c.white)[channel]);
      if (c.black) fields.setText(nth(firstBlack, channel), (*c.black)[channel]);
    }
    for (int press = 0; press < c.passes; ++press) {
      if (additive) {
        runAdditiveInversion(context, c.curve);
      } else {
        runMultiplicativeInversion(context, c.curve);
      }
    }
  }
  // Relies on a point's three channel fields being consecutive in Field.
  static Field nth(Field first, int channel) {
    return static_cast<Field>(static_cast<int>(first) + channel);
  }
  const Picture& displayed() const { return pictures.picture(Slot::Image1); }

  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures;
  // Declared last because members are initialised in declaration order and this one is built from
  // the three above.
  ActionContext context{fields, swatches, pictures, "."};
};

inline Settings settingsOf(const InversionCase& c) {
  Settings settings;
  settings.operation = c.operation;
  settings.curve = c.curve;
  settings.white = c.white;
  settings.black = c.black;
  settings.passes = c.passes;
  return settings;
}

}  // namespace unveil::testing
