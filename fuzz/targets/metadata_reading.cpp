// PNG and TIFF metadata reading (metadata_file.h): the file's metadata read,
// made true of a result, its XMP joined, and judged by every output format,
// all that happens before anything is written. Writing it is
// metadata_writing's; this target stays fast enough for long runs.

#include <cstdint>
#include <new>

#include "extended_xmp.h"
#include "failure.h"
#include "jpeg_format.h"
#include "metadata_file.h"
#include "picture_metadata.h"

namespace {

using namespace unveil;

void readMetadata(const fuzzing::MetadataFile& file) {
  try {
    const auto reader = file.format->openReader(file.bytes);
    const PictureMetadata result =
        metadataForResult(reader->metadata(), reader->width(), reader->height());
    const PictureMetadata joined = withExtendedXmpJoined(result);
    const PictureFormat* const outputs[] = {&pngFormat(), &tiffFormat(), &jpegFormat()};
    for (const PictureFormat* output : outputs) {
      for (const MetadataItem& item : (output == &jpegFormat() ? result : joined).items)
        output->whyLeftOut(item);
    }
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  readMetadata(fuzzing::metadataFile(input));
  return 0;
}
