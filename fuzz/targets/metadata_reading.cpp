// PNG and TIFF metadata reading (metadata_file.h): the file's metadata read,
// made true of a result, its XMP joined, and judged by every output format,
// all that happens before anything is written. Writing it is
// metadata_writing's; this target stays fast enough for long runs.

#include <cstdint>

#include "metadata_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unveil::fuzzing::FuzzInput input(data, size);
  unveil::fuzzing::forEachOutput(
      unveil::fuzzing::metadataFile(input),
      [](const unveil::PictureFormat& output, const unveil::PictureMetadata& metadata) {
        for (const unveil::MetadataItem& item : metadata.items) output.whyLeftOut(item);
      });
  return 0;
}
