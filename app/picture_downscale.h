#pragma once

// A picture made smaller for display by averaging: every displayed pixel is
// the mean of the block of picture pixels it covers, so fine detail (grain,
// thin lines) blends instead of flickering in and out as it would with
// sampling. The block edges fall on whole pixels: block x of `size.width()`
// covers columns floor(x × width ÷ size.width()) up to the next block's
// first column (at least one column), and likewise for rows.

#include <QImage>
#include <QSize>

#include "picture.h"

namespace unveil {

// The picture reduced to `size` (each side from 1 up to the picture's own) as
// an RGB32 image. Large pictures are reduced on the cores that are free.
QImage downscaledImage(const Picture& picture, QSize size);

}  // namespace unveil
