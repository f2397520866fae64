#pragma once

// The engine's actions, one per button of the window. Each reads its inputs
// from the fields afresh, writes its outputs in order as soon as they are
// known, and ends with a Failure at the step where something goes wrong,
// leaving in place whatever it had written before.

#include "area_measure.h"
#include "channel_histograms.h"
#include "field_reading.h"
#include "inversion.h"
#include "pixel_inversion.h"
#include "point_rule.h"
#include "window_access.h"

namespace unveil {

// An inversion button: the press's inputs from the gamma panel (measured
// curves only) and the inversion's panel, its estimate shown in that panel,
// then Image1 inverted into Image3 and Image1 := a copy of Image3. The pixel
// path changes the time a press takes, never its result.
// Returns the estimate's transparency in %.
std::int64_t runInversion(ActionContext& context, const Inversion& inversion, CurveKind curve,
                          PixelPath path = PixelPath::Tables);

// A press's inputs as read from the fields, and its estimate.
struct FieldEstimate {
  PressInputs inputs;
  Estimate estimate;
};

// The estimate of a press from the fields, shown in the inversion's panel as
// runInversion shows it, its curves made for channel values 0 … channelMaximum
// (the picture's depth); the pixels are the caller's.
FieldEstimate estimateFromFields(TextFields& fields, Swatches& swatches, const Inversion& inversion,
                                 CurveKind curve, const std::string& decimalSeparator,
                                 std::int32_t channelMaximum = kChannelMaximum);

// A finder button: Image1 := a copy of Image3, then Image1's points,
// measured as asked (by default the per-channel maxima and minima; the
// automatic rule as for a JPEG file, which is what the window loads), into
// the panel's white and black point rows.
void findWhiteAndBlackPoints(ActionContext& context, const InversionPanel& panel,
                             FinderMeasure measure = {});

// 元の画像に戻す: Image1 and Image3 := copies of the loaded Image2.
void restoreLoadedPicture(PictureSlots& pictures);

// The finder over an area of Image1 only (inside the picture).
void findWhiteAndBlackPointsInArea(ActionContext& context, const InversionPanel& panel,
                                   PictureArea area);

// A point row := the values, in the finder's text form.
void writePointRow(TextFields& fields, const FieldRow& row,
                   const std::array<std::int32_t, 3>& values);
void writePointRow(ActionContext& context, const FieldRow& row,
                   const std::array<std::int32_t, 3>& values);

}  // namespace unveil
