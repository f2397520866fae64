#pragma once

// The engine's actions, one per button of the window. Each reads its inputs
// from the fields afresh, writes its outputs in order as soon as they are
// known, and ends with a Failure at the step where something goes wrong,
// leaving in place whatever it had written before.

#include "inversion_estimate.h"
#include "pixel_inversion.h"
#include "window_access.h"

namespace unveil {

// Button9 (sRGB) and Button6 (measured): remove an additive veil.
// The pixel path changes the time a press takes, never its result.
void runAdditiveInversion(ActionContext& context, CurveKind curve,
                          PixelPath path = PixelPath::Tables);

// Button10 (sRGB) and Button7 (measured): remove a multiplicative filter.
void runMultiplicativeInversion(ActionContext& context, CurveKind curve,
                                PixelPath path = PixelPath::Tables);

enum class Panel { Additive, Multiplicative };

// Button3 (additive panel) and Button8 (multiplicative panel): Image1 := a
// copy of Image3, then the per-channel maxima and minima of Image1 into the
// panel's white and black point fields.
void findWhiteAndBlackPoints(ActionContext& context, Panel panel);

}  // namespace unveil
