#pragma once

// JPEG decoding from memory through libjpeg's 6b interface: floating-point
// IDCT, fancy upsampling, block smoothing, full size. Three-component files
// give a direct-colour picture, one-component files a grey palette picture
// of libjpeg's 236-grey colour map (Floyd-Steinberg, one pass), four-component
// files direct colour with R = C × K div 255, G = M × K div 255,
// B = Y × K div 255. Warnings are ignored, so a truncated file still decodes.
// A fatal libjpeg error throws JpegFailure; an empty buffer throws
// JpegFailure(42).

#include <cstdint>
#include <span>

#include "picture.h"

namespace unveil {

Picture decodeJpeg(std::span<const std::uint8_t> data);

}  // namespace unveil
