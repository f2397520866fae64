#pragma once

// The picture all three slots hold at start: a photograph seen through a
// strong blue veil, 1152 × 768, direct colour, channel values R 5..181,
// G 72..128, B 179..193. Built into the program from sample_picture.bmp.

#include "picture.h"

namespace unveil {

Picture samplePicture();

}  // namespace unveil
