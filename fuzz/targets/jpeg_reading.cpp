// JPEG reading: any bytes through the JPEG reader, band by band, as its
// codec stores them and at their full depth.

#include "jpeg_format.h"
#include "picture_reading.h"

namespace {

// Whether any byte sequence that could be a frame header (an SOF marker)
// gives a size past the harness's limit. libjpeg reads a progressive file
// whole into its coefficient buffer before the reader exists, so a large
// frame must be refused before it is opened; looking at every candidate
// rather than parsing the segments keeps the check on the safe side.
bool claimsALargeFrame(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 0; at + 8 < bytes.size(); ++at) {
    const std::uint8_t marker = bytes[at + 1];
    if (bytes[at] != 0xFF || marker < 0xC0 || marker > 0xCF) continue;
    if (marker == 0xC4 || marker == 0xC8 || marker == 0xCC) continue;
    const std::int64_t height = bytes[at + 5] << 8 | bytes[at + 6];
    const std::int64_t width = bytes[at + 7] << 8 | bytes[at + 8];
    if (width * height > unveil::fuzzing::kLargestPictureRead) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (claimsALargeFrame(bytes)) return 0;
  unveil::fuzzing::readPicture(unveil::jpegFormat(), bytes);
  unveil::fuzzing::readPicture(unveil::jpegFormat(), bytes, unveil::ReadDepth::Full);
  return 0;
}
