#include "jpeg_row_encoder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "failure.h"
#include "file_io.h"
#include "jpeg_error_manager.h"
#include "jpeg_metadata.h"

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

// The libjpeg side of one compression. The stages below run libjpeg under
// setjmp and return 0 or libjpeg's message code; each keeps only trivially
// destructible locals, since the longjmp skips destructors.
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

// Into the stream when there is one, else into the growing block. Writes the
// headers.
int startCompression(Compression* compression, std::int32_t width, std::int32_t height, int quality,
                     const PictureMetadata* metadata, std::FILE* file) {
  jpeg_compress_struct* info = &compression->info;
  GrowingDestination* destination = &compression->destination;
  if (setjmp(compression->errors.jump)) return compression->errors.code;
  jpeg_create_compress(info);

  if (file != nullptr) {
    jpeg_stdio_dest(info, file);
  } else {
    destination->bytes = static_cast<JOCTET*>(std::malloc(kFirstCapacity));
    if (destination->bytes == nullptr) {
      raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_OUT_OF_MEMORY);
    }
    destination->capacity = kFirstCapacity;
    destination->manager.init_destination = startDestination;
    destination->manager.empty_output_buffer = growDestination;
    destination->manager.term_destination = finishDestination;
    info->dest = &destination->manager;
  }

  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // The defaults give JFIF 1.01 with density unit 0 at 1:1, YCbCr 4:2:0,
  // the standard Huffman tables, no restart markers and no other markers.
  jpeg_set_defaults(info);
  info->dct_method = JDCT_FLOAT;
  jpeg_set_quality(info, quality, TRUE);
  if (metadata != nullptr) setJpegDensity(info, *metadata);
  jpeg_start_compress(info, TRUE);
  if (metadata != nullptr) writeMetadataMarkers(info, *metadata);
  return 0;
}

int writeScanlines(Compression* compression, const std::uint8_t* rgbRows, std::int32_t rows) {
  jpeg_compress_struct* info = &compression->info;
  if (setjmp(compression->errors.jump)) return compression->errors.code;
  const std::size_t rowBytes = static_cast<std::size_t>(info->image_width) * 3;
  for (std::int32_t index = 0; index < rows; ++index) {
    // libjpeg reads the row without writing to it.
    auto row = const_cast<JSAMPROW>(rgbRows + static_cast<std::size_t>(index) * rowBytes);
    jpeg_write_scanlines(info, &row, 1);
  }
  return 0;
}

int finishCompression(Compression* compression) {
  if (setjmp(compression->errors.jump)) return compression->errors.code;
  jpeg_finish_compress(&compression->info);
  return 0;
}

}  // namespace

struct JpegRowEncoder::State {
  Compression compression;
  FileReplacement* replacement = nullptr;
  bool toMemory = false;
  bool finished = false;
  std::exception_ptr failure;

  // Throws for what a stage met. errno still holds the reason of a failed
  // write: libjpeg's stdio destination stops right after fwrite or fflush.
  void check(int code) const {
    const int error = errno != 0 ? errno : EIO;
    if (code == 0) return;
    if (code == JERR_FILE_WRITE && replacement != nullptr) {
      throw cannotCreateFailure(replacement->path(), error);
    }
    if (code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
    throw JpegFailure(code);
  }

  // Runs a stage; a failure is kept and thrown again by every later call.
  template <typename Stage>
  void run(Stage stage) {
    if (failure) std::rethrow_exception(failure);
    try {
      errno = 0;
      check(stage(&compression));
    } catch (...) {
      failure = std::current_exception();
      throw;
    }
  }

  void start(std::int32_t width, std::int32_t height, const JpegEncoderSettings& settings,
             std::FILE* file) {
    if (width < 1 || height < 1) throw std::invalid_argument("a JPEG picture has at least 1 × 1");
    if (settings.quality < 1 || settings.quality > 100) {
      throw std::invalid_argument("a JPEG quality is 1 to 100");
    }
    run([&](Compression* c) {
      return startCompression(c, width, height, settings.quality, settings.metadata, file);
    });
  }
};

JpegRowEncoder::JpegRowEncoder(std::int32_t width, std::int32_t height,
                               const JpegEncoderSettings& settings)
    : state_(std::make_unique<State>()) {
  state_->toMemory = true;
  state_->start(width, height, settings, nullptr);
}

JpegRowEncoder::JpegRowEncoder(std::int32_t width, std::int32_t height, std::FILE* destination,
                               const JpegEncoderSettings& settings)
    : state_(std::make_unique<State>()) {
  if (destination == nullptr) throw std::invalid_argument("no stream to write the JPEG to");
  state_->start(width, height, settings, destination);
}

JpegRowEncoder::JpegRowEncoder(std::int32_t width, std::int32_t height,
                               FileReplacement& destination, const JpegEncoderSettings& settings)
    : state_(std::make_unique<State>()) {
  if (destination.stream() == nullptr) throw std::invalid_argument("the file is already complete");
  state_->replacement = &destination;
  state_->start(width, height, settings, destination.stream());
}

JpegRowEncoder::~JpegRowEncoder() = default;
JpegRowEncoder::JpegRowEncoder(JpegRowEncoder&&) noexcept = default;
JpegRowEncoder& JpegRowEncoder::operator=(JpegRowEncoder&&) noexcept = default;

std::int32_t JpegRowEncoder::width() const {
  return static_cast<std::int32_t>(state_->compression.info.image_width);
}

std::int32_t JpegRowEncoder::height() const {
  return static_cast<std::int32_t>(state_->compression.info.image_height);
}

std::int32_t JpegRowEncoder::rowsWritten() const {
  return static_cast<std::int32_t>(state_->compression.info.next_scanline);
}

void JpegRowEncoder::writeRows(const std::uint8_t* rgbRows, std::int32_t rows) {
  if (rows < 0 || rows > height() - rowsWritten()) {
    throw std::invalid_argument("more rows than the picture has left");
  }
  state_->run([&](Compression* c) { return writeScanlines(c, rgbRows, rows); });
}

void JpegRowEncoder::finish() {
  if (state_->finished) return;
  state_->run(finishCompression);
  state_->finished = true;
}

std::span<const std::uint8_t> JpegRowEncoder::bytes() const {
  if (!state_->toMemory || !state_->finished) {
    throw std::logic_error("the datastream is in memory only once an encoder into memory finished");
  }
  const Compression& compression = state_->compression;
  return {compression.destination.bytes, compression.size()};
}

}  // namespace unveil
