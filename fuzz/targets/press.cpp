// One whole press on random fields over a small random picture, through the
// window's action, by the lookup tables and by the pixel-by-pixel reference:
// both must show the same texts, the same swatch, the same pictures and the
// same failure.

#include <cstdlib>
#include <optional>
#include <string>

#include "actions.h"
#include "extended.h"
#include "failure.h"
#include "fuzz_input.h"
#include "inversion.h"
#include "picture_slots.h"
#include "plain_window.h"
#include "window_panels.h"

namespace {

using namespace unveil;

// What one press leaves behind. Two outcomes built from the same picture start out equal, so a
// difference between them after the press comes from the pixel path alone.
struct PressOutcome {
  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures;
  std::optional<std::string> failure;

  explicit PressOutcome(const Picture& picture) : pictures(picture) {}
};

Picture randomPicture(fuzzing::FuzzInput& input) {
  const std::int32_t width = input.between(1, 12);
  const std::int32_t height = input.between(1, 12);
  // One byte value in four leads to a palette picture, the rest to a direct-colour one, so both
  // layouts get pressed.
  if (input.byte() % 4 == 0) {
    std::vector<PackedColor> greys;
    const int count = input.between(1, 8);
    for (int entry = 0; entry < count; ++entry) {
      const std::int32_t grey = input.byte();
      greys.push_back(packColor(grey, grey, grey));
    }
    Picture picture = Picture::greyPalette(width, height, greys);
    for (std::int32_t y = 0; y < height; ++y) {
      // The remainder keeps each index inside the palette: with 5 entries, byte 13 gives index 3.
      for (std::int32_t x = 0; x < width; ++x) picture.row(y)[x] = input.byte() % count;
    }
    return picture;
  }
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    // A direct-colour row holds three samples per pixel, so a width of 4 takes 12 bytes.
    for (std::int32_t x = 0; x < 3 * width; ++x) picture.row(y)[x] = input.byte();
  }
  return picture;
}

void press(PressOutcome& outcome, const Inversion& inversion, CurveKind curve, PixelPath path,
           const std::array<std::string, 12>& texts, const std::string& separator) {
  const InversionPanel& panel = *inversion.panel;
  // The order here decides which text lands where: gamma is row 2, so its second channel takes
  // texts[2 * 3 + 1], the eighth text.
  const FieldRow* rows[] = {&panel.white, &panel.black, &kCurvePanel.gamma,
                            &kCurvePanel.maxLuminance};
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      outcome.fields.setText((*rows[row])[channel], texts[row * 3 + channel]);
    }
  }
  establishNumericEnvironment();
  ActionContext context{outcome.fields, outcome.swatches, outcome.pictures, separator};
  // A Failure is a result to compare; an exception of another kind passes through and ends the
  // run. Whatever the action wrote before failing stays in the outcome and is compared as well.
  try {
    runInversion(context, inversion, curve, path);
  } catch (const Failure& failure) {
    outcome.failure = failure.what();
  }
}

// Aborts rather than asserts, so the check also holds in builds that define NDEBUG.
void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const Inversion& inversion = *inversions()[input.byte() % inversions().size()];
  const CurveKind curve = input.byte() % 2 == 0 ? CurveKind::Srgb : CurveKind::Measured;
  const std::string separator = input.byte() % 2 == 0 ? "." : ",";
  std::array<std::string, 12> texts;
  for (std::string& text : texts) text = input.text(12);
  const Picture picture = randomPicture(input);

  // Each press gets its own fields, swatches and picture slots, so the second cannot see what the
  // first wrote.
  PressOutcome byTables(picture);
  PressOutcome byPixels(picture);
  press(byTables, inversion, curve, PixelPath::Tables, texts, separator);
  press(byPixels, inversion, curve, PixelPath::Reference, texts, separator);

  // Equal means that neither press failed or that both failed with the same text.
  require(byTables.failure == byPixels.failure);
  for (int field = 1; field <= 26; ++field) {
    require(byTables.fields.text(static_cast<Field>(field)) ==
            byPixels.fields.text(static_cast<Field>(field)));
  }
  require(byTables.swatches.fillColor(inversion.panel->swatch) ==
          byPixels.swatches.fillColor(inversion.panel->swatch));
  for (const Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
    require(byTables.pictures.picture(slot) == byPixels.pictures.picture(slot));
  }
  return 0;
}
