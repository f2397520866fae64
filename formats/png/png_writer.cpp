#include "png_writer.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "huffman_zlib_stream.h"
#include "png_errors.h"
#include "png_metadata.h"

namespace unveil {
namespace {

// The sink and the failure of its last write, kept to be thrown again once
// libpng has unwound: an exception must not pass through libpng's C frames.
struct Destination {
  ByteSink* sink = nullptr;
  std::exception_ptr failure;
};

void writeToDestination(png_structp png, png_bytep data, png_size_t length) {
  auto* destination = static_cast<Destination*>(png_get_io_ptr(png));
  try {
    destination->sink->write({data, length});
    return;
  } catch (...) {
    destination->failure = std::current_exception();
  }
  png_error(png, "write error");
}

// The writer commits (flushes) the whole file at its end.
void flushNothing(png_structp) {}

bool writeHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                 int colourType, int bits, const PngMetadataChunks* chunks) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, bits, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  chunks->setInto(png, info);
  png_write_info(png, info);
  return true;
}

// One chunk (image data, or the end), through libpng's framing and output.
bool writeChunk(png_structp png, const char* name, const std::uint8_t* data, std::size_t length) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_chunk(png, reinterpret_cast<png_const_bytep>(name), data, length);
  return true;
}

// libpng's structures of one writing, released however the writer ends,
// also when its constructor fails.
struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;

  WriteStructs(PngErrorSink* sink, Destination* destination) {
    png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, keepPngReasonAndJump, notePngWarning);
    if (png == nullptr) throw std::bad_alloc();
    info = png_create_info_struct(png);
    if (info == nullptr) {
      png_destroy_write_struct(&png, nullptr);
      throw std::bad_alloc();
    }
    png_set_write_fn(png, destination, writeToDestination, flushNothing);
  }
  ~WriteStructs() { png_destroy_write_struct(&png, &info); }
  WriteStructs(const WriteStructs&) = delete;
  WriteStructs& operator=(const WriteStructs&) = delete;
};

class PngWriter final : public PictureWriter {
 public:
  PngWriter(ByteSink& destination, std::int32_t width, std::int32_t height,
            const BandLayout& layout, const PictureMetadata& metadata)
      : destination_{&destination, nullptr},
        structs_(&sink_, &destination_),
        height_(height),
        layout_(layout) {
    if (width < 1 || height < 1) throw std::invalid_argument("a PNG picture has at least 1 × 1");
    if ((layout.bits != 8 && layout.bits != 16) || !layout.palette.empty())
      throw std::invalid_argument("a PNG writer takes grey or R, G, B samples of 8 or 16 bits");
    const int colourType = (layout.colourChannels == 3 ? PNG_COLOR_MASK_COLOR : 0) |
                           (layout.alpha ? PNG_COLOR_MASK_ALPHA : 0);
    const PngMetadataChunks chunks(metadata, colourType);
    run([&] {
      return writeHeader(structs_.png, structs_.info, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height), colourType, layout.bits, &chunks);
    });
    const std::size_t rowBytes = layout.rowBytes(width);
    previousRow_.assign(rowBytes, 0);
    fileRow_.resize(rowBytes);
    filteredRow_.resize(1 + rowBytes);
  }

  void writeRows(const std::uint8_t* rows, std::int32_t count) override {
    if (count < 0 || count > height_ - rowsWritten_) {
      throw std::invalid_argument("more rows than the picture has left");
    }
    if (failure_) std::rethrow_exception(failure_);
    const std::size_t rowBytes = previousRow_.size();
    for (std::int32_t row = 0; row < count; ++row) {
      const std::uint8_t* source = rows + static_cast<std::size_t>(row) * rowBytes;
      if (layout_.bits == 16) {
        // PNG stores 16-bit samples most significant byte first.
        const auto* samples = reinterpret_cast<const std::uint16_t*>(source);
        for (std::size_t sample = 0; sample < rowBytes / 2; ++sample) {
          fileRow_[sample * 2] = static_cast<std::uint8_t>(samples[sample] >> 8);
          fileRow_[sample * 2 + 1] = static_cast<std::uint8_t>(samples[sample]);
        }
        source = fileRow_.data();
      }
      filterRow(source);
    }
    rowsWritten_ += count;
    writeImageData(false);
  }

  void finish() override {
    if (finished_) return;
    if (rowsWritten_ != height_) throw std::invalid_argument("finish before the last row");
    stream_.finish();
    writeImageData(true);
    run([&] { return writeChunk(structs_.png, "IEND", nullptr, 0); });
    finished_ = true;
  }

  SharedWork* sharedWork() override { return &stream_.work(); }

 private:
  // The row as the file stores it, after its filter type, into the stream.
  void filterRow(const std::uint8_t* row) {
    constexpr std::uint8_t kUpFilter = 2;
    const std::size_t rowBytes = previousRow_.size();
    std::uint8_t* out = filteredRow_.data();
    out[0] = kUpFilter;
    const std::uint8_t* above = previousRow_.data();
    for (std::size_t x = 0; x < rowBytes; ++x) {
      out[1 + x] = static_cast<std::uint8_t>(row[x] - above[x]);
    }
    std::copy_n(row, rowBytes, previousRow_.begin());
    stream_.append(filteredRow_);
  }

  // What the stream holds so far, as image data chunks of a fixed size (the
  // last one shorter), so that the file depends on the pixels alone and not
  // on when the compressing threads finished their pieces.
  void writeImageData(bool last) {
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    std::vector<std::uint8_t>& bytes = stream_.output();
    std::size_t at = 0;
    while (bytes.size() - at >= kChunkBytes || (last && at < bytes.size())) {
      const std::size_t length = std::min(kChunkBytes, bytes.size() - at);
      run([&] { return writeChunk(structs_.png, "IDAT", bytes.data() + at, length); });
      at += length;
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Runs a stage; a failure is kept and thrown again by every later call.
  template <typename Stage>
  void run(Stage stage) {
    if (failure_) std::rethrow_exception(failure_);
    if (stage()) return;
    failure_ = destination_.failure ? destination_.failure
                                    : std::make_exception_ptr(pngFailureFrom(sink_));
    std::rethrow_exception(failure_);
  }

  Destination destination_;
  PngErrorSink sink_;
  WriteStructs structs_;
  std::int32_t height_;
  BandLayout layout_;
  // The last row as stored (zeros before the first), a 16-bit row in the
  // file's byte order, and the row filtered.
  std::vector<std::uint8_t> previousRow_;
  std::vector<std::uint8_t> fileRow_;
  std::vector<std::uint8_t> filteredRow_;
  HuffmanZlibStream stream_;
  std::int32_t rowsWritten_ = 0;
  bool finished_ = false;
  std::exception_ptr failure_;
};

}  // namespace

std::unique_ptr<PictureWriter> openPngWriter(ByteSink& destination, std::int32_t width,
                                             std::int32_t height, const BandLayout& layout,
                                             const PictureMetadata& metadata) {
  return std::make_unique<PngWriter>(destination, width, height, layout, metadata);
}

}  // namespace unveil
