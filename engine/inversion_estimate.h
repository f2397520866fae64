#pragma once

// The first half of an inversion press: read the fields in order, compute
// the estimate, show it (transparency, colour fields, swatch), and hand back
// the press's pixel arithmetic. A failure ends it where it occurs, leaving
// what was already shown. The second half maps pixels (pixel_inversion.h).

#include <memory>
#include <string>

#include "pixel_inversion.h"
#include "window_access.h"

namespace unveil {

enum class CurveKind { Srgb, Measured };

// Edit21-Edit26 (measured only), Edit5-Edit7, Edit10-Edit12; shows Edit4,
// Edit1-Edit3 and Shape1.
std::unique_ptr<ChannelFormulas> estimateAdditiveInversion(TextFields& fields, Swatches& swatches,
                                                           const std::string& decimalSeparator,
                                                           CurveKind curve);

// Edit21-Edit26 (measured only), Edit14-Edit19; shows Edit20, Edit8, Edit9,
// Edit13 and Shape2.
std::unique_ptr<ChannelFormulas> estimateMultiplicativeInversion(
    TextFields& fields, Swatches& swatches, const std::string& decimalSeparator, CurveKind curve);

}  // namespace unveil
