#pragma once

// The engine's actions, one per button of the window. Each reads its inputs
// from the fields afresh, writes its outputs in order as soon as they are
// known, and ends with a Failure at the step where something goes wrong,
// leaving in place whatever it had written before.

#include "field_reading.h"
#include "inversion.h"
#include "pixel_inversion.h"
#include "window_access.h"

namespace unveil {

// An inversion button: the press's inputs from the gamma panel (measured
// curves only) and the inversion's panel, its estimate shown in that panel,
// then Image1 inverted into Image3 and Image1 := a copy of Image3. The pixel
// path changes the time a press takes, never its result.
void runInversion(ActionContext& context, const Inversion& inversion, CurveKind curve,
                  PixelPath path = PixelPath::Tables);

// A finder button: Image1 := a copy of Image3, then the per-channel maxima
// and minima of Image1 into the panel's white and black point rows.
void findWhiteAndBlackPoints(ActionContext& context, const InversionPanel& panel);

}  // namespace unveil
