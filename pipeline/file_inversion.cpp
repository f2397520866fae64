#include "file_inversion.h"

#include <optional>

#include "channel_tables.h"
#include "estimate_doubts.h"
#include "file_picture.h"
#include "plain_window.h"
#include "profile_doubts.h"
#include "result_output.h"

namespace unveil {
namespace {

RowTexts initialRow(const RowInitialTexts& texts) {
  return {texts[0], texts[1], texts[2]};
}

// The press's inputs from the options, parsed in the order a press reads
// the window's fields (the profile's curves in place of the curve fields);
// a point not typed is the one measured (found, or its area's mean), as
// exactly as if its integers had been typed.
PressInputs pressInputs(const Settings& settings, const std::optional<FoundPoints>& found,
                        const PictureMetadata& metadata, int colourChannels) {
  const CurveTexts curveTexts{settings.gamma.value_or(initialRow(kInitialGamma)),
                              settings.maxLuminance.value_or(initialRow(kInitialMaxLuminance))};
  PressInputs inputs;
  // Options are typed with "." whatever the locale.
  inputs.curves = settings.curve == CurveKind::Profile
                      ? profileCurves(metadata, colourChannels)
                      : parseCurves(settings.curve, curveTexts, ".");
  inputs.white = settings.white ? parseIntegerRow(*settings.white) : found->white;
  inputs.black = settings.black ? parseIntegerRow(*settings.black) : found->black;
  return inputs;
}

// The press's estimate, with the points it used and what it shows recorded in
// the reading.
Estimate estimateInto(const Settings& settings, const PressInputs& inputs, PanelReading& reading) {
  NoDisplay noDisplay;
  Estimate estimate = settings.inversion->estimate(inputs, noDisplay);
  reading.white = inputs.white;
  reading.black = inputs.black;
  reading.transparency = estimate.transparency;
  reading.colour = estimate.colour;
  return estimate;
}

// The doubts about the estimate; one that removes nothing the report states
// itself, with what to try instead.
std::vector<std::string> estimateWarnings(const Settings& settings, const PanelReading& reading,
                                          std::int32_t channelMaximum) {
  const PressFacts press{reading.white,   reading.black,        !settings.white,
                         !settings.black, reading.transparency, channelMaximum};
  std::vector<std::string> warnings;
  for (const EstimateDoubt& doubt : estimateDoubts(press)) {
    if (removesNothing(reading.transparency) && doubt.kind != DoubtKind::WhiteNotAboveBlack)
      continue;
    warnings.push_back(doubt.text);
  }
  return warnings;
}

// "--white-area 10,10,500,5 does not lie inside the picture (400 × 300
// pixels)": an area reaching past the picture would average other pixels
// than the card it was placed on, so the file fails rather than guess.
void requireInside(const std::optional<PictureArea>& area, const std::string& option,
                   const FilePicture& picture) {
  if (!area || area->inside(picture.width(), picture.height())) return;
  throw Failure(option + " " + std::to_string(area->x) + "," + std::to_string(area->y) + "," +
                std::to_string(area->width) + "," + std::to_string(area->height) +
                " does not lie inside the picture (" + std::to_string(picture.width()) + " × " +
                std::to_string(picture.height()) + " pixels)");
}

// "--white 300,0,0 does not fit the picture: 300 is above 255, the largest
// value at its 8 bits per channel": a typed point beyond the picture's
// samples would estimate a layer no pixel could show. A point is typed at
// the file's own depth; on rows decoded deeper (a JPEG read to 16 bits) it
// is widened as the samples were (× 257).
void typedAtDepth(const std::optional<RowTexts>& texts, std::array<std::int32_t, 3>& values,
                  const std::string& option, const FilePicture& picture) {
  if (!texts) return;
  BandLayout stored = picture.layout();
  stored.bits = picture.storedBits();
  for (std::int32_t& value : values) {
    if (value > stored.maximum()) {
      throw Failure(option + " " + (*texts)[0] + "," + (*texts)[1] + "," + (*texts)[2] +
                    " does not fit the picture: " + std::to_string(value) + " is above " +
                    std::to_string(stored.maximum()) + ", the largest value at its " +
                    std::to_string(stored.bits) + " bits per channel");
    }
    if (stored.bits != picture.layout().bits)
      value *= picture.layout().maximum() / stored.maximum();
  }
}

// The points measured in one pass over the file: a point with an area is
// the area's mean, one with neither an area nor a typed value is found by
// the --clip rule.
FoundPoints measuredPoints(const Settings& settings, FilePicture& picture, PanelReading& reading) {
  requireInside(settings.whiteArea, "--white-area", picture);
  requireInside(settings.blackArea, "--black-area", picture);
  std::optional<PointRule> rule;
  if (settings.needsFinder()) {
    rule =
        pointRuleOf(FinderMeasure{settings.clip, settings.automaticClip}, picture.lossyBlockSize());
    if (settings.automaticClip) reading.foundOn = measuredFrom(*rule);
  }
  return measurePoints(picture, rule, {settings.whiteArea, settings.blackArea});
}

}  // namespace

void invertFile(const FileTask& task, const Settings& settings, const PictureInput& input,
                FileOutcome& outcome) {
  // The header is read before the options, as the window loads a file
  // before its fields are read.
  FilePicture picture(input, settings.readDepth);
  const BandLayout layout = picture.layout();
  PanelReading& reading = outcome.reading;
  reading.bits = layout.bits;
  std::optional<FoundPoints> found;
  if (settings.measuresPoints()) found = measuredPoints(settings, picture, reading);
  if (!settings.inverting()) {
    reading.white = found->white;
    reading.black = found->black;
    return;
  }
  PressInputs inputs = pressInputs(settings, found, picture.metadata(), layout.colourChannels);
  typedAtDepth(settings.white, inputs.white, "--white", picture);
  typedAtDepth(settings.black, inputs.black, "--black", picture);
  for (ToneCurve& curve : inputs.curves) curve = curve.atChannelMaximum(layout.maximum());
  const Estimate estimate = estimateInto(settings, inputs, reading);
  warn(estimateWarnings(settings, reading, layout.maximum()), outcome);
  warn(profileWarnings(settings, picture.metadata(), layout.colourChannels), outcome);

  const ResultOutput output = resultOutput(task, settings, layout, picture.width(),
                                           picture.height(), picture.metadata(), reading.notes);
  const ChannelTables tables = ChannelTables::build(*estimate.formulas, layout.maximum());
  for (int press = 0; press < settings.passes; ++press) picture.press(tables);
  picture.write(output.file);
  reportMetadata(output, outcome);
}

}  // namespace unveil
