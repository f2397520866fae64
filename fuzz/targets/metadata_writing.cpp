// PNG and TIFF metadata (metadata_file.h) carried as every output carries
// it: read, made true of a result, its XMP joined for PNG and TIFF, and
// written into each format with a 1 × 1 picture.

#include <cstdint>

#include "metadata_file.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unveil::fuzzing::FuzzInput input(data, size);
  const unveil::Picture pixel = unveil::Picture::directColour(1, 1);
  unveil::fuzzing::forEachOutput(
      unveil::fuzzing::metadataFile(input),
      [&](const unveil::PictureFormat& output, const unveil::PictureMetadata& metadata) {
        output.encode(pixel, metadata);
      });
  return 0;
}
