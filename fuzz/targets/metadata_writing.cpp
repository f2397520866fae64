// PNG and TIFF metadata (metadata_file.h) carried as every output carries
// it: read, made true of a result, its XMP joined for PNG and TIFF, and
// written into each format with a 1 × 1 picture.

#include <cstdint>
#include <new>

#include "extended_xmp.h"
#include "failure.h"
#include "jpeg_format.h"
#include "metadata_file.h"
#include "picture.h"
#include "picture_metadata.h"

namespace {

using namespace unveil;

void carryMetadata(const fuzzing::MetadataFile& file) {
  try {
    const auto reader = file.format->openReader(file.bytes);
    const PictureMetadata result =
        metadataForResult(reader->metadata(), reader->width(), reader->height());
    const PictureMetadata joined = withExtendedXmpJoined(result);
    const Picture pixel = Picture::directColour(1, 1);
    const PictureFormat* const outputs[] = {&pngFormat(), &tiffFormat(), &jpegFormat()};
    for (const PictureFormat* output : outputs)
      output->encode(pixel, output == &jpegFormat() ? result : joined);
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  carryMetadata(fuzzing::metadataFile(input));
  return 0;
}
