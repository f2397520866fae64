// The header peek the batch plans its memory by: any bytes through every
// format's peekHeader, and through PictureInput from a file as a batch opens
// one (recognised by content, its header read where the format keeps it).
// A header the peek gives must agree with the reader's on the picture's
// size, since the batch reserves memory by it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "failure.h"
#include "format_registry.h"
#include "picture_format.h"
#include "picture_input.h"

namespace {

using namespace unveil;

// A file in memory holding the bytes, reached by a path.
class MemoryFile {
 public:
  MemoryFile() : descriptor_(memfd_create("header_peek", 0)) {
    if (descriptor_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
  }
  const std::string& holding(std::span<const std::uint8_t> bytes) {
    if (ftruncate(descriptor_, 0) != 0 ||
        pwrite(descriptor_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    return path_;
  }

 private:
  int descriptor_;
  std::string path_;
};

void peekAndCompare(const PictureFormat& format, std::span<const std::uint8_t> bytes) {
  std::optional<PictureHeader> header;
  try {
    header = format.peekHeader(bytes);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!header) return;
  try {
    const auto reader = format.openReader(bytes);
    if (reader->width() != header->width || reader->height() != header->height) std::abort();
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const PictureFormat* format : pictureFormats()) {
    peekAndCompare(*format, bytes);
    // The full depth's reader holds every coefficient of a large frame
    // (jpeg_reading reads it at its limit); its peek is read alone.
    try {
      format->peekHeader(bytes, ReadDepth::Full);
    } catch (const std::bad_alloc&) {
    }
  }
  static MemoryFile file;
  try {
    const PictureInput input(file.holding(bytes));
    input.header();
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
