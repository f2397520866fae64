#include "png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace unveil {
namespace {

// libpng reports a fatal error through a callback that must not return. The
// callback keeps the reason here and jumps back to the setjmp of the function
// that called into libpng. Those functions (readLayout, readRows, writeImage)
// hold no C++ object with a destructor, so the jump skips no cleanup; the
// sessions that own libpng's structures live in their callers.
struct ErrorSink {
  char reason[256] = {};
};

[[noreturn]] void keepReasonAndJump(png_structp png, png_const_charp reason) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->reason, sizeof sink->reason, "%s", reason != nullptr ? reason : "");
  png_longjmp(png, 1);
}

// Warnings (an ancillary chunk's bad CRC, extra data) never stop a file.
void ignoreWarning(png_structp, png_const_charp) {}

PngFailure failureFrom(const ErrorSink& sink) {
  return PngFailure(std::string("PNG エラー: ") + sink.reason);
}

struct MemoryReader {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep destination, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->data.size() - reader->offset) png_error(png, "the file ends too early");
  std::memcpy(destination, reader->data.data() + reader->offset, length);
  reader->offset += length;
}

class ReadSession {
 public:
  explicit ReadSession(std::span<const std::uint8_t> data) : reader_{data} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink_, keepReasonAndJump, ignoreWarning);
    if (png_ == nullptr) throw std::bad_alloc();
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw std::bad_alloc();
    }
    png_set_read_fn(png_, &reader_, readFromMemory);
  }
  ~ReadSession() { png_destroy_read_struct(&png_, &info_, nullptr); }
  ReadSession(const ReadSession&) = delete;
  ReadSession& operator=(const ReadSession&) = delete;

  png_structp png() { return png_; }
  png_infop info() { return info_; }
  const ErrorSink& sink() const { return sink_; }

 private:
  ErrorSink sink_;
  MemoryReader reader_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  // 1 (grey) or 3 (RGB), 8 bits each, after the transformations.
  int channels = 0;
};

// Reads the header and asks libpng for 8-bit grey or RGB rows without alpha.
bool readLayout(png_structp png, png_infop info, Layout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // Palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha (then dropped).
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  layout->channels = png_get_channels(png, info);
  if (png_get_bit_depth(png, info) != 8) layout->channels = 0;
  return true;
}

bool readRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

std::vector<PackedColor> everyGrey() {
  std::vector<PackedColor> palette(256);
  for (std::int32_t grey = 0; grey < 256; ++grey) palette[grey] = packColor(grey, grey, grey);
  return palette;
}

struct MemoryWriter {
  std::vector<std::uint8_t> bytes;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* writer = static_cast<MemoryWriter*>(png_get_io_ptr(png));
  bool outOfMemory = false;
  try {
    writer->bytes.insert(writer->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  if (outOfMemory) png_error(png, "not enough memory for the encoded file");
}

void flushNothing(png_structp) {}

class WriteSession {
 public:
  WriteSession() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink_, keepReasonAndJump, ignoreWarning);
    if (png_ == nullptr) throw std::bad_alloc();
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_write_struct(&png_, nullptr);
      throw std::bad_alloc();
    }
    png_set_write_fn(png_, &writer_, writeToMemory, flushNothing);
  }
  ~WriteSession() { png_destroy_write_struct(&png_, &info_); }
  WriteSession(const WriteSession&) = delete;
  WriteSession& operator=(const WriteSession&) = delete;

  png_structp png() { return png_; }
  png_infop info() { return info_; }
  const ErrorSink& sink() const { return sink_; }
  std::vector<std::uint8_t> takeBytes() { return std::move(writer_.bytes); }

 private:
  ErrorSink sink_;
  MemoryWriter writer_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

bool writeImage(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                int colourType, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool isPng(std::span<const std::uint8_t> data) {
  constexpr std::size_t kSignatureSize = 8;
  return data.size() >= kSignatureSize && png_sig_cmp(data.data(), 0, kSignatureSize) == 0;
}

Picture decodePng(std::span<const std::uint8_t> data) {
  ReadSession session(data);
  Layout layout;
  if (!readLayout(session.png(), session.info(), &layout)) throw failureFrom(session.sink());
  if (layout.channels != 1 && layout.channels != 3) {
    throw PngFailure("PNG エラー: unsupported sample layout");
  }
  Picture::requireWithinLimit(layout.width, layout.height);
  const auto width = static_cast<std::int32_t>(layout.width);
  const auto height = static_cast<std::int32_t>(layout.height);
  // Grey samples are their own palette indexes, so libpng writes the rows of
  // either kind of picture in place.
  Picture picture = layout.channels == 1 ? Picture::greyPalette(width, height, everyGrey())
                                         : Picture::directColour(width, height);
  std::vector<png_bytep> rows(layout.height);
  for (std::int32_t y = 0; y < height; ++y) rows[y] = picture.row(y);
  if (!readRows(session.png(), rows.data())) throw failureFrom(session.sink());
  return picture;
}

std::vector<std::uint8_t> encodePng(const Picture& picture) {
  const std::int32_t width = picture.width();
  const std::int32_t height = picture.height();
  const bool grey = picture.kind() == PictureKind::GreyPalette;
  // A grey palette picture's indexes are not its greys (a JPEG's palette has
  // 236 entries), so its rows are translated; direct colour rows are already
  // 8-bit RGB.
  std::vector<std::uint8_t> greys;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  if (grey) {
    greys.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
      std::uint8_t* greyRow = greys.data() + static_cast<std::size_t>(y) * width;
      const std::uint8_t* indexes = picture.row(y);
      for (std::int32_t x = 0; x < width; ++x) {
        greyRow[x] = static_cast<std::uint8_t>(splitColor(picture.palette()[indexes[x]]).R);
      }
      rows[y] = greyRow;
    }
  } else {
    // libpng copies each row before transforming it; the picture is not written.
    for (std::int32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(picture.row(y));
  }
  WriteSession session;
  if (!writeImage(session.png(), session.info(), static_cast<png_uint_32>(width),
                  static_cast<png_uint_32>(height), grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                  rows.data())) {
    throw failureFrom(session.sink());
  }
  return session.takeBytes();
}

}  // namespace unveil
