#include "jpeg_encoder.h"

#include <cstdlib>
#include <cstring>

#include "failure.h"
#include "jpeg_error_manager.h"

namespace unveil {
namespace {

// The datastream grows in one malloc'd block that this side owns throughout,
// so a failed compression frees it exactly once.
struct GrowingDestination {
  jpeg_destination_mgr manager;  // first, so libjpeg's pointer to it is one to the whole
  JOCTET* bytes;
  std::size_t capacity;
};

constexpr std::size_t kFirstCapacity = 64 * 1024;

void startDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<GrowingDestination*>(info->dest);
  destination->manager.next_output_byte = destination->bytes;
  destination->manager.free_in_buffer = destination->capacity;
}

// libjpeg calls this only when the whole block is full.
boolean growDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<GrowingDestination*>(info->dest);
  const std::size_t used = destination->capacity;
  const std::size_t capacity = used * 2;
  auto* bytes = static_cast<JOCTET*>(std::realloc(destination->bytes, capacity));
  if (bytes == nullptr) raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_OUT_OF_MEMORY);
  destination->bytes = bytes;
  destination->capacity = capacity;
  destination->manager.next_output_byte = bytes + used;
  destination->manager.free_in_buffer = capacity - used;
  return TRUE;
}

void finishDestination(j_compress_ptr) {}

struct Compression {
  jpeg_compress_struct info;
  JpegErrorManager errors;
  GrowingDestination destination;

  Compression() {
    std::memset(&info, 0, sizeof info);
    std::memset(&destination, 0, sizeof destination);
    info.err = installJpegErrorManager(errors);
  }
  ~Compression() {
    jpeg_destroy_compress(&info);
    std::free(destination.bytes);
  }
  Compression(const Compression&) = delete;
  Compression& operator=(const Compression&) = delete;

  std::size_t size() const { return destination.capacity - destination.manager.free_in_buffer; }
};

// Runs libjpeg under setjmp and returns 0 or libjpeg's message code; only
// trivially destructible locals here.
int compress(Compression* compression, const Picture* picture) {
  jpeg_compress_struct* info = &compression->info;
  GrowingDestination* destination = &compression->destination;
  if (setjmp(compression->errors.jump)) return compression->errors.code;
  jpeg_create_compress(info);

  destination->bytes = static_cast<JOCTET*>(std::malloc(kFirstCapacity));
  if (destination->bytes == nullptr) {
    raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_OUT_OF_MEMORY);
  }
  destination->capacity = kFirstCapacity;
  destination->manager.init_destination = startDestination;
  destination->manager.empty_output_buffer = growDestination;
  destination->manager.term_destination = finishDestination;
  info->dest = &destination->manager;

  info->image_width = static_cast<JDIMENSION>(picture->width());
  info->image_height = static_cast<JDIMENSION>(picture->height());
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // The defaults give JFIF 1.01 with density unit 0 at 1:1, YCbCr 4:2:0,
  // the standard Huffman tables, no restart markers and no other markers.
  jpeg_set_defaults(info);
  info->dct_method = JDCT_FLOAT;
  jpeg_set_quality(info, 100, TRUE);
  jpeg_start_compress(info, TRUE);

  JSAMPARRAY rgbRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 info->image_width * 3, 1);
  const bool grey = picture->kind() == PictureKind::GreyPalette;
  while (info->next_scanline < info->image_height) {
    const std::uint8_t* source = picture->row(static_cast<std::int32_t>(info->next_scanline));
    JSAMPROW target = rgbRow[0];
    if (grey) {
      for (JDIMENSION x = 0; x < info->image_width; ++x) {
        const auto value = static_cast<JSAMPLE>(splitColor(picture->palette()[source[x]]).R);
        target[3 * x] = value;
        target[3 * x + 1] = value;
        target[3 * x + 2] = value;
      }
    } else {
      std::memcpy(target, source, static_cast<std::size_t>(info->image_width) * 3);
    }
    jpeg_write_scanlines(info, rgbRow, 1);
  }
  jpeg_finish_compress(info);
  return 0;
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(const Picture& picture) {
  Compression compression;
  const int code = compress(&compression, &picture);
  if (code != 0) throw JpegFailure(code);
  const std::uint8_t* bytes = compression.destination.bytes;
  return std::vector<std::uint8_t>(bytes, bytes + compression.size());
}

}  // namespace unveil
