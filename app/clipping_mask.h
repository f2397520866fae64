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
// a displayed pixel is marked when any pixel of its block is, so that a
// single clipped pixel still shows when the picture is fitted.
QImage reducedClippingMask(const Picture& picture, QSize size);

}  // namespace unveil
