// TIFF reading: any bytes through the TIFF reader, band by band as samples,
// the road its 16-bit and alpha pictures take.

#include "picture_reading.h"
#include "tiff_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unveil::fuzzing::readPicture(unveil::tiffFormat(), {data, size});
  return 0;
}
