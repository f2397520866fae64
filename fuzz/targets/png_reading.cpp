// PNG reading: any bytes through the PNG reader, band by band.

#include "picture_reading.h"
#include "png_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unveil::fuzzing::readPicture(unveil::pngFormat(), {data, size});
  return 0;
}
