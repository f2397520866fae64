/*
 * Carries out the window's actions on the three picture slots and the text fields. An inversion
 * reads its inputs, shows its estimate, then computes Image3 from Image1 and copies the result
 * back. The finders go the other way, refreshing Image1 from Image3 before they measure it and
 * write the points. Image2 is only read, as the source of a restore.
 */
#include "actions.h"

#include "number_text.h"
#include "point_finder.h"

namespace unveil {

namespace {

// An estimate shown in an inversion panel's fields and swatch.
class PanelDisplay final : public EstimateDisplay {
 public:
  // Holds references only, so the panel, fields and swatches must outlive it; estimateFromFields
  // uses it within a single call.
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

FieldEstimate estimateFromFields(TextFields& fields, Swatches& swatches, const Inversion& inversion,
                                 CurveKind curve, const std::string& decimalSeparator,
                                 std::int32_t channelMaximum) {
  // The inputs are read in full before the estimate writes to the panel, so a field that cannot be
  // read leaves the old estimate showing.
  FieldEstimate result{readPressInputs(fields, *inversion.panel, curve, decimalSeparator), {}};
  // Done before the estimate, which converts the points and clamps the colour with these curves.
  for (ToneCurve& each : result.inputs.curves) each = each.atChannelMaximum(channelMaximum);
  PanelDisplay display(*inversion.panel, fields, swatches);
  // The estimate writes through display as it goes, so a failure partway leaves the values already
  // shown.
  result.estimate = inversion.estimate(result.inputs, display);
  return result;
}

std::int64_t runInversion(ActionContext& context, const Inversion& inversion, CurveKind curve,
                          PixelPath path) {
  // Kept in a local because the estimate owns the formulas that the pixel loop below reads.
  const Estimate estimate = estimateFromFields(context.fields, context.swatches, inversion, curve,
                                               context.decimalSeparator)
                                .estimate;
  // Reads one slot and writes another, so a failure in the loop leaves Image1 as it was and Image3
  // partly written.
  invertPixels(context.pictures.picture(Slot::Image1), context.pictures.writable(Slot::Image3),
               *estimate.formulas, path);
  // Makes the result the source of the next press, so presses build on one another until a
  // restore.
  context.pictures.copy(Slot::Image1, Slot::Image3);
  return estimate.transparency;
}

// Both slots are reset: with Image3 left as it was, the next finder would copy the old result back
// into Image1.
void restoreLoadedPicture(PictureSlots& pictures) {
  pictures.copy(Slot::Image1, Slot::Image2);
  pictures.copy(Slot::Image3, Slot::Image2);
}

void writePointRow(TextFields& fields, const FieldRow& row,
                   const std::array<std::int32_t, 3>& values) {
  for (int channel = 0; channel < 3; ++channel)
    fields.setText(row[channel], IntToStr(values[channel]));
}

void writePointRow(ActionContext& context, const FieldRow& row,
                   const std::array<std::int32_t, 3>& values) {
  writePointRow(context.fields, row, values);
}

namespace {

void writePoints(ActionContext& context, const InversionPanel& panel, const FoundPoints& points) {
  writePointRow(context, panel.white, points.white);
  writePointRow(context, panel.black, points.black);
}

// Two ways to the same kind of result: a rule without blocks goes to findPoints with its clip, and
// a rule with blocks goes through RuleMeasure.
FoundPoints measurePoints(const Picture& picture, FinderMeasure measure) {
  // The window loads JPEG files, whose codec works in 8 × 8 blocks.
  constexpr std::int32_t kJpegBlock = 8;
  const PointRule rule = pointRuleOf(measure, kJpegBlock);
  // Single pixels are measured on several threads.
  if (!rule.blocks) return findPoints(picture, rule.clip);
  RuleMeasure means(rule, picture.layout().maximum());
  // The whole picture goes in as one band, from row 0 to its full height, so points() is asked for
  // only after every row was included.
  means.include(BandView{picture.layout(), picture.row(0), picture.width(), picture.height()});
  return means.points();
}

}  // namespace

void findWhiteAndBlackPoints(ActionContext& context, const InversionPanel& panel,
                             FinderMeasure measure) {
  // After an inversion that failed inside its pixel loop this shows, and
  // measures, the partly written work picture.
  context.pictures.copy(Slot::Image1, Slot::Image3);
  // The points are complete before the first field is written, so a failure while measuring leaves
  // both rows untouched, though Image1 has already been replaced.
  writePoints(context, panel, measurePoints(context.pictures.picture(Slot::Image1), measure));
}

// Image1 is refreshed as a whole although only the area is measured. The extremes go into both
// point rows of the panel, as with the finder over the full picture.
void findWhiteAndBlackPointsInArea(ActionContext& context, const InversionPanel& panel,
                                   PictureArea area) {
  context.pictures.copy(Slot::Image1, Slot::Image3);
  writePoints(context, panel, measureArea(context.pictures.picture(Slot::Image1), area).extremes());
}

}  // namespace unveil
