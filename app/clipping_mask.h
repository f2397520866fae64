#pragma once

// Where a picture has pixels at the ends of the channels' range, as a mask to
// draw over it: magenta where some channel is 255, else cyan where some
// channel is 0, transparent elsewhere. A press that pushes values past the
// range leaves them there, so these are the pixels it clipped (and those the
// picture had at the ends already).

#include <QImage>
#include <QRect>
#include <QSize>

#include "picture.h"

namespace unveil {

// The mask of the picture's pixels in `source` (inside the picture), one
// mask pixel per picture pixel.
QImage clippingMask(const Picture& picture, QRect source);

// The mask for the picture reduced to `size` (picture_downscale.h's blocks):
// a displayed pixel is marked in proportion to how much of its block is
// clipped, magenta for the share with a channel at 255 and cyan for the
// share with one at 0 over it, so that a fitted picture shows how much is
// clipped where, as the reduced picture shows its colours.
QImage reducedClippingMask(const Picture& picture, QSize size);

}  // namespace unveil
