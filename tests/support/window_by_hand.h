/*
 * Runs an inversion through the panel's own actions and compares the fields it leaves with the
 * outcome of processing a file. One InversionCase feeds both sides: settingsOf turns it into the
 * settings for the file, and WindowByHand carries it out while being constructed. expectSamePanel
 * then only reads the finished fields.
 */
#pragma once

// The window's panel after one user's work on a loaded picture, done through
// plain objects: the finder unless the points are typed, then the presses.
// What unveil-cli gives must equal it.

#include <gtest/gtest.h>

#include <optional>

#include "actions.h"
#include "additive_inversion.h"
#include "file_processing.h"
#include "multiplicative_inversion.h"
#include "number_text.h"
#include "plain_window.h"
#include "plan.h"

namespace unveil::testing {

// White and black are optional separately; one left out is taken from the finder. `name` labels
// the failures.
struct InversionCase {
  const char* name;
  const Inversion* inversion;
  CurveKind curve;
  std::optional<RowTexts> white;
  std::optional<RowTexts> black;
  int passes;
};

struct WindowByHand {
  WindowByHand(const Picture& loaded, const InversionCase& c) : pictures(loaded) {
    const InversionPanel& panel = *c.inversion->panel;
    // The finder runs if even one point is missing, and before the typed texts go in, so that a
    // typed point replaces what it found and the other stays.
    if (!c.white || !c.black) findWhiteAndBlackPoints(context, panel);
    for (int channel = 0; channel < 3; ++channel) {
      if (c.white) fields.setText(panel.white[channel], (*c.white)[channel]);
      if (c.black) fields.setText(panel.black[channel], (*c.black)[channel]);
    }
    // The presses share one context, so each starts from what the one before left.
    for (int press = 0; press < c.passes; ++press) runInversion(context, *c.inversion, c.curve);
  }
  // Counts on the three fields of a point having consecutive values in Field, red's first.
  static Field nth(Field first, int channel) {
    return static_cast<Field>(static_cast<int>(first) + channel);
  }
  const Picture& displayed() const { return pictures.picture(Slot::Image1); }

  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures;
  // Declared last because members are initialised in order and the context is built from the three
  // above.
  ActionContext context{fields, swatches, pictures, "."};
};

// unveil-cli's outcome shows what the window's panel shows.
inline void expectSamePanel(const FileOutcome& outcome, const WindowByHand& window,
                            const InversionCase& c) {
  // A failed file ends the comparison here, as its reading would mean nothing.
  ASSERT_TRUE(outcome.succeeded) << c.name << ": " << outcome.failureText;
  const bool additive = c.inversion == &kAdditiveInversion;
  const PanelReading& reading = outcome.reading;
  EXPECT_EQ(IntToStr(reading.transparency),
            window.fields.text(additive ? Field::Edit4 : Field::Edit20))
      << c.name;
  // Listed one by one, as Edit13 does not follow Edit9 and nth could not reach it.
  const Field colour[3] = {additive ? Field::Edit1 : Field::Edit8,
                           additive ? Field::Edit2 : Field::Edit9,
                           additive ? Field::Edit3 : Field::Edit13};
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(IntToStr(reading.colour[channel]), window.fields.text(colour[channel])) << c.name;
    // Points are compared as numbers, so a typed text may spell its number differently;
    // transparency and colour must match as text.
    EXPECT_EQ(reading.white[channel], StrToInt(window.fields.text(WindowByHand::nth(
                                          additive ? Field::Edit5 : Field::Edit14, channel))))
        << c.name;
    EXPECT_EQ(reading.black[channel], StrToInt(window.fields.text(WindowByHand::nth(
                                          additive ? Field::Edit10 : Field::Edit17, channel))))
        << c.name;
  }
}

// A point missing from the case stays missing in the settings, leaving it to be found there too.
inline Settings settingsOf(const InversionCase& c) {
  Settings settings;
  settings.inversion = c.inversion;
  settings.curve = c.curve;
  settings.white = c.white;
  settings.black = c.black;
  settings.passes = c.passes;
  return settings;
}

}  // namespace unveil::testing
