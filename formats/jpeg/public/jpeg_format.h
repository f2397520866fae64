#pragma once

// JPEG over libjpeg-turbo's libjpeg 6b interface, the one header of
// formats/jpeg/ that others include. Files are recognised by the
// start-of-image marker; the registry also hands JPEG every file no format
// recognises, so that its decoder says what is wrong with it ("JPEG エラー
// #53" for a file of another kind), as the window's load does. Output
// names: .jpg and .jpeg. Lossy: the writer takes 8-bit R, G, B rows as they
// are and grey rows as R = G = B, at a quality of 1 to 100. The reader gives
// 8-bit R, G, B, or grey with a palette of 236 greys (jpeg_reader.h says
// how). Metadata is read and written as jpeg_metadata.h says; with none, the
// file is the window's save.

#include "picture_format.h"

namespace unveil {

// The registry's JPEG format: quality 100, as the window saves (atQuality
// gives the others).
const PictureFormat& jpegFormat();

}  // namespace unveil
