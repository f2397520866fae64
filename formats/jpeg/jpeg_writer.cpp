#include "jpeg_writer.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "jpeg_error_manager.h"
#include "jpeg_metadata.h"

namespace unveil {
namespace {

// The datastream goes to the sink in blocks of this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

// libjpeg's destination over a ByteSink. The sink may throw, which must not
// pass through libjpeg's C frames: the failure is kept and libjpeg stopped
// with its write error, which the caller turns back into the failure.
struct SinkDestination {
  jpeg_destination_mgr manager;  // first, so libjpeg's pointer to it is one to the whole
  ByteSink* sink;
  JOCTET* block;
  std::exception_ptr failure;
};

// Hands `count` bytes of the block to the sink; false with the failure kept.
bool handOver(SinkDestination* destination, std::size_t count) {
  try {
    destination->sink->write({destination->block, count});
    return true;
  } catch (...) {
    destination->failure = std::current_exception();
    return false;
  }
}

void startDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<SinkDestination*>(info->dest);
  destination->manager.next_output_byte = destination->block;
  destination->manager.free_in_buffer = kBlockBytes;
}

// libjpeg calls this only when the whole block is full.
boolean emptyBlock(j_compress_ptr info) {
  auto* destination = reinterpret_cast<SinkDestination*>(info->dest);
  if (!handOver(destination, kBlockBytes))
    raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_FILE_WRITE);
  startDestination(info);
  return TRUE;
}

void finishDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<SinkDestination*>(info->dest);
  if (!handOver(destination, kBlockBytes - destination->manager.free_in_buffer))
    raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_FILE_WRITE);
}

// The libjpeg side of one compression. The stages below run libjpeg under
// setjmp and return 0 or libjpeg's message code; each keeps only trivially
// destructible locals, since the longjmp skips destructors.
struct Compression {
  jpeg_compress_struct info;
  JpegErrorManager errors;
  SinkDestination destination;
  std::vector<JOCTET> block;

  explicit Compression(ByteSink& sink) : block(kBlockBytes) {
    std::memset(&info, 0, sizeof info);
    std::memset(&destination.manager, 0, sizeof destination.manager);
    destination.sink = &sink;
    destination.block = block.data();
    info.err = installJpegErrorManager(errors);
  }
  ~Compression() { jpeg_destroy_compress(&info); }
  Compression(const Compression&) = delete;
  Compression& operator=(const Compression&) = delete;
};

// Writes the headers.
int startCompression(Compression* compression, std::int32_t width, std::int32_t height, int quality,
                     const PictureMetadata* metadata) {
  jpeg_compress_struct* info = &compression->info;
  SinkDestination* destination = &compression->destination;
  if (setjmp(compression->errors.jump)) return compression->errors.code;
  jpeg_create_compress(info);
  destination->manager.init_destination = startDestination;
  destination->manager.empty_output_buffer = emptyBlock;
  destination->manager.term_destination = finishDestination;
  info->dest = &destination->manager;

  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // The defaults give JFIF 1.01 with density unit 0 at 1:1, YCbCr 4:2:0,
  // the standard Huffman tables, no restart markers and no other markers.
  jpeg_set_defaults(info);
  info->dct_method = JDCT_FLOAT;
  jpeg_set_quality(info, quality, TRUE);
  setJpegDensity(info, *metadata);
  jpeg_start_compress(info, TRUE);
  writeMetadataMarkers(info, *metadata);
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

struct JpegWriter::State {
  explicit State(ByteSink& sink) : compression(sink) {}

  Compression compression;
  bool grey = false;
  // A grey row expanded to R = G = B.
  std::vector<std::uint8_t> rgbRow;
  bool finished = false;
  std::exception_ptr failure;

  // Throws for what a stage met: the sink's own failure before libjpeg's.
  void check(int code) const {
    if (code == 0) return;
    if (compression.destination.failure) std::rethrow_exception(compression.destination.failure);
    if (code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
    throw JpegFailure(code);
  }

  // Runs a stage; a failure is kept and thrown again by every later call.
  template <typename Stage>
  void run(Stage stage) {
    if (failure) std::rethrow_exception(failure);
    try {
      check(stage(&compression));
    } catch (...) {
      failure = std::current_exception();
      throw;
    }
  }
};

JpegWriter::JpegWriter(ByteSink& destination, std::int32_t width, std::int32_t height,
                       const BandLayout& layout, const PictureMetadata& metadata,
                       const JpegEncoderSettings& settings)
    : state_(std::make_unique<State>(destination)) {
  if (width < 1 || height < 1) throw std::invalid_argument("a JPEG picture has at least 1 × 1");
  if (settings.quality < 1 || settings.quality > 100) {
    throw std::invalid_argument("a JPEG quality is 1 to 100");
  }
  if (layout.bits != 8 || layout.alpha || !layout.palette.empty())
    throw std::invalid_argument("a JPEG writer takes 8-bit grey or R, G, B rows");
  state_->grey = layout.grey();
  if (state_->grey) state_->rgbRow.resize(static_cast<std::size_t>(width) * 3);
  state_->run([&](Compression* c) {
    return startCompression(c, width, height, settings.quality, &metadata);
  });
}

JpegWriter::~JpegWriter() = default;

std::int32_t JpegWriter::rowsWritten() const {
  return static_cast<std::int32_t>(state_->compression.info.next_scanline);
}

void JpegWriter::writeRows(const std::uint8_t* rows, std::int32_t count) {
  State& state = *state_;
  const jpeg_compress_struct& info = state.compression.info;
  if (count < 0 || count > static_cast<std::int32_t>(info.image_height) - rowsWritten()) {
    throw std::invalid_argument("more rows than the picture has left");
  }
  if (!state.grey) {
    state.run([&](Compression* c) { return writeScanlines(c, rows, count); });
    return;
  }
  const std::size_t width = info.image_width;
  for (std::int32_t row = 0; row < count; ++row) {
    const std::uint8_t* greys = rows + static_cast<std::size_t>(row) * width;
    for (std::size_t x = 0; x < width; ++x) {
      state.rgbRow[3 * x] = greys[x];
      state.rgbRow[3 * x + 1] = greys[x];
      state.rgbRow[3 * x + 2] = greys[x];
    }
    state.run([&](Compression* c) { return writeScanlines(c, state.rgbRow.data(), 1); });
  }
}

void JpegWriter::finish() {
  if (state_->finished) return;
  state_->run(finishCompression);
  state_->finished = true;
}

}  // namespace unveil
