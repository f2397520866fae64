#include "actions.h"

#include "number_text.h"
#include "point_finder.h"

namespace unveil {

namespace {

// An estimate shown in an inversion panel's fields and swatch.
class PanelDisplay final : public EstimateDisplay {
 public:
  PanelDisplay(const InversionPanel& panel, TextFields& fields, Swatches& swatches)
      : panel_(panel), fields_(fields), swatches_(swatches) {}

  void showTransparency(std::int64_t percent) override {
    fields_.setText(panel_.transparency, IntToStr(percent));
  }
  void showColour(int channel, std::int32_t value) override {
    fields_.setText(panel_.colour[channel], IntToStr(value));
  }
  void showSwatch(PackedColor colour) override { swatches_.setFillColor(panel_.swatch, colour); }

 private:
  const InversionPanel& panel_;
  TextFields& fields_;
  Swatches& swatches_;
};

}  // namespace

void runInversion(ActionContext& context, const Inversion& inversion, CurveKind curve,
                  PixelPath path) {
  const PressInputs inputs =
      readPressInputs(context.fields, *inversion.panel, curve, context.decimalSeparator);
  PanelDisplay display(*inversion.panel, context.fields, context.swatches);
  const Estimate estimate = inversion.estimate(inputs, display);
  invertPixels(context.pictures.picture(Slot::Image1), context.pictures.picture(Slot::Image3),
               *estimate.formulas, path);
  context.pictures.copy(Slot::Image1, Slot::Image3);
}

void findWhiteAndBlackPoints(ActionContext& context, const InversionPanel& panel) {
  // After an inversion that failed inside its pixel loop this shows, and
  // measures, the partly written work picture.
  context.pictures.copy(Slot::Image1, Slot::Image3);
  const FoundPoints points = findPoints(context.pictures.picture(Slot::Image1), ClipShare{});
  for (int channel = 0; channel < 3; ++channel)
    context.fields.setText(panel.white[channel], IntToStr(points.white[channel]));
  for (int channel = 0; channel < 3; ++channel)
    context.fields.setText(panel.black[channel], IntToStr(points.black[channel]));
}

}  // namespace unveil
