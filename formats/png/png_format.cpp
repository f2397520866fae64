#include "png_format.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "file_io.h"
#include "huffman_zlib_stream.h"

namespace unveil {
namespace {

constexpr std::string_view kExtensions[] = {".png"};

// libpng reports a fatal error through a callback that must not return. The
// callback keeps the reason here and jumps back to the setjmp of the function
// that called into libpng. Those functions (readLayout, readWhole,
// readBand, writeHeader, writeChunk) hold no C++ object with a
// destructor, so the jump skips no cleanup; the structures libpng works on
// belong to the reader and writer classes.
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

// Where the bytes come from: memory, or a stdio stream when there is one. A
// file's read error is kept apart from its end, which reads as a memory
// buffer's end does.
struct Source {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
  std::FILE* file = nullptr;
  int readError = 0;
};

void readFromSource(png_structp png, png_bytep destination, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->file == nullptr) {
    if (length > source->data.size() - source->offset) png_error(png, "the file ends too early");
    std::memcpy(destination, source->data.data() + source->offset, length);
    source->offset += length;
    return;
  }
  errno = 0;
  if (std::fread(destination, 1, length, source->file) == length) return;
  if (std::ferror(source->file)) {
    source->readError = errno != 0 ? errno : EIO;
    png_error(png, "read error");
  }
  png_error(png, "the file ends too early");
}

struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  // The file's samples as stored (palette as 8-bit RGB).
  SampleLayout samples;
  bool interlaced = false;
  // Samples per pixel and bits after the transformations.
  int channels = 0;
  int bits = 0;
};

// Reads the header.
bool readHeader(png_structp png, png_infop info, Layout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info);
  layout->samples.colourChannels = (colourType & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
  layout->samples.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  layout->samples.bits = png_get_bit_depth(png, info) == 16 ? 16 : 8;
  layout->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  return true;
}

// Asks libpng for 8-bit grey or RGB rows without alpha (asSamples false),
// or for the samples as stored, 16-bit ones in the machine's byte order.
bool setTransforms(png_structp png, png_infop info, bool asSamples, Layout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (asSamples) {
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    if (layout->samples.bits == 16) png_set_swap(png);
  } else {
    // Palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha (then
    // dropped).
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_strip_alpha(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout->channels = png_get_channels(png, info);
  layout->bits = png_get_bit_depth(png, info);
  return true;
}

// Every pass of an interlaced file over all rows at once.
bool readWhole(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The next `count` rows of a non-interlaced file, rowBytes apart; *rowsRead
// counts them as they come.
bool readBand(png_structp png, png_bytep destination, std::size_t rowBytes, std::int32_t count,
              std::int32_t* rowsRead) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (std::int32_t row = 0; row < count; ++row) {
    png_read_row(png, destination + static_cast<std::size_t>(row) * rowBytes, nullptr);
    ++*rowsRead;
  }
  return true;
}

constexpr const char* kXmpKeyword = "XML:com.adobe.xmp";
// Texts longer than this are written compressed (zTXt, compressed iTXt).
constexpr std::size_t kLongestPlainText = 1024;

std::vector<std::uint8_t> bytesOf(const char* text, std::size_t length) {
  const auto* start = reinterpret_cast<const std::uint8_t*>(text);
  return {start, start + length};
}

// The chunks before the image data, in the order profile, EXIF, texts
// (libpng keeps each kind apart, so their order in the file is not known).
PictureMetadata readMetadata(png_structp png, png_infop info) {
  PictureMetadata metadata;
  png_charp profileName = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileLength) != 0) {
    metadata.items.push_back({MetadataKind::IccProfile,
                              {profile, profile + profileLength},
                              profileName != nullptr ? profileName : "",
                              {}});
  }
  png_bytep exif = nullptr;
  png_uint_32 exifLength = 0;
  if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0 && exif != nullptr) {
    metadata.items.push_back({MetadataKind::Exif, {exif, exif + exifLength}, "", {}});
  }
  png_textp texts = nullptr;
  int textCount = 0;
  png_get_text(png, info, &texts, &textCount);
  for (int index = 0; index < textCount; ++index) {
    const png_text& text = texts[index];
    const bool international = text.compression >= PNG_ITXT_COMPRESSION_NONE;
    const std::size_t length = international ? text.itxt_length : text.text_length;
    MetadataItem item{international ? MetadataKind::UnicodeText : MetadataKind::Text,
                      bytesOf(text.text, length),
                      text.key,
                      {}};
    if (international && item.name == kXmpKeyword) {
      item.kind = MetadataKind::Xmp;
      item.name.clear();
    }
    metadata.items.push_back(std::move(item));
  }
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && x != 0 && y != 0) {
    const PixelDensity density{
        unit == PNG_RESOLUTION_METER ? PixelDensity::Unit::Metre : PixelDensity::Unit::None,
        static_cast<double>(x), static_cast<double>(y)};
    if (density != PixelDensity{}) metadata.density = density;
  }
  return metadata;
}

std::vector<PackedColor> everyGrey() {
  std::vector<PackedColor> palette(256);
  for (std::int32_t grey = 0; grey < 256; ++grey) palette[grey] = packColor(grey, grey, grey);
  return palette;
}

// libpng's structures of one reading, released however the reader ends,
// also when its constructor fails.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;

  ReadStructs(ErrorSink* sink, Source* source) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, sink, keepReasonAndJump, ignoreWarning);
    if (png == nullptr) throw std::bad_alloc();
    info = png_create_info_struct(png);
    if (info == nullptr) {
      png_destroy_read_struct(&png, nullptr, nullptr);
      throw std::bad_alloc();
    }
    png_set_read_fn(png, source, readFromSource);
  }
  ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
  ReadStructs(const ReadStructs&) = delete;
  ReadStructs& operator=(const ReadStructs&) = delete;
};

class PngReader final : public PictureReader {
 public:
  explicit PngReader(std::span<const std::uint8_t> data)
      : source_{data, 0, nullptr, 0}, structs_(&sink_, &source_) {
    start();
  }

  PngReader(StdioFile file, const std::string& path)
      : path_(path),
        file_(std::move(file)),
        source_{{}, 0, file_.get(), 0},
        structs_(&sink_, &source_) {
    start();
  }

  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  std::int32_t width() const override { return static_cast<std::int32_t>(layout_.width); }
  std::int32_t height() const override { return static_cast<std::int32_t>(layout_.height); }
  PictureKind kind() const override {
    return layout_.samples.colourChannels == 1 ? PictureKind::GreyPalette
                                               : PictureKind::DirectColour;
  }
  const std::vector<PackedColor>& palette() const override { return palette_; }
  SampleLayout sampleLayout() const override { return layout_.samples; }
  const PictureMetadata& metadata() const override { return metadata_; }

  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readRows needs room for at least one row");
    if (failure_) std::rethrow_exception(failure_);
    prepare(false);
    return readBytes(destination, maximumRows);
  }

  std::int32_t readSamples(std::uint16_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readSamples needs room for at least one row");
    if (failure_) std::rethrow_exception(failure_);
    prepare(true);
    if (layout_.bits == 16)
      return readBytes(reinterpret_cast<std::uint8_t*>(destination), maximumRows);
    const std::int32_t rows = std::min(maximumRows, height() - rowsRead_);
    narrowRows_.resize(stride_ * static_cast<std::size_t>(std::max(rows, 1)));
    const std::int32_t read = readBytes(narrowRows_.data(), std::max(rows, 1));
    std::copy_n(narrowRows_.data(), stride_ * static_cast<std::size_t>(read), destination);
    return read;
  }

 private:
  // Rows of stride_ bytes in the layout prepare() chose.
  std::int32_t readBytes(std::uint8_t* destination, std::int32_t maximumRows) {
    const std::int32_t rows = std::min(maximumRows, height() - rowsRead_);
    if (rows == 0) return 0;
    try {
      if (!layout_.interlaced) {
        std::int32_t read = 0;
        if (!readBand(structs_.png, destination, stride_, rows, &read)) fail();
        rowsRead_ += read;
        return rows;
      }
      if (rowsRead_ == 0 && rows == height()) {
        // Asked for the whole picture: the passes go straight to its rows.
        readInterlaced(destination);
      } else {
        if (whole_.empty()) {
          whole_.resize(stride_ * layout_.height);
          readInterlaced(whole_.data());
        }
        std::memcpy(destination, whole_.data() + static_cast<std::size_t>(rowsRead_) * stride_,
                    static_cast<std::size_t>(rows) * stride_);
      }
      rowsRead_ += rows;
      return rows;
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

  void start() {
    if (!readHeader(structs_.png, structs_.info, &layout_)) fail();
    Picture::requireWithinLimit(layout_.width, layout_.height);
    metadata_ = readMetadata(structs_.png, structs_.info);
    // Grey samples are their own palette indexes, so libpng writes the rows
    // of either kind of picture in place.
    if (kind() == PictureKind::GreyPalette) palette_ = everyGrey();
  }

  // The transformations for rows or for samples, set before the first row.
  void prepare(bool asSamples) {
    if (stride_ != 0) return;
    try {
      if (!setTransforms(structs_.png, structs_.info, asSamples, &layout_)) fail();
      const int expected = asSamples ? static_cast<int>(layout_.samples.samplesPerPixel())
                                     : layout_.samples.colourChannels;
      const int bits = asSamples ? layout_.samples.bits : 8;
      if (layout_.channels != expected || layout_.bits != bits) {
        throw PngFailure("PNG エラー: unsupported sample layout");
      }
      stride_ = static_cast<std::size_t>(layout_.width) * static_cast<std::size_t>(expected) *
                static_cast<std::size_t>(bits / 8);
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

  void readInterlaced(std::uint8_t* rows) {
    std::vector<png_bytep> pointers(layout_.height);
    for (std::size_t y = 0; y < pointers.size(); ++y) pointers[y] = rows + y * stride_;
    if (!readWhole(structs_.png, pointers.data())) fail();
  }

  // Throws for what libpng met: a read error of the file before libpng's
  // own reason.
  [[noreturn]] void fail() const {
    if (source_.readError != 0) throw cannotOpenFailure(path_, source_.readError);
    throw failureFrom(sink_);
  }

  // Declared before libpng's structures, destroyed after them.
  std::string path_;
  StdioFile file_;
  Source source_;
  ErrorSink sink_;
  ReadStructs structs_;
  Layout layout_;
  std::vector<PackedColor> palette_;
  // Bytes per row once prepared; 0 before.
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> narrowRows_;
  PictureMetadata metadata_;
  std::int32_t rowsRead_ = 0;
  // An interlaced file read whole when asked for less than all of it.
  std::vector<std::uint8_t> whole_;
  std::exception_ptr failure_;
};

// Where the bytes go: memory, or a FileReplacement's stream. A failing write
// is kept with its errno, to be told as the replacement's failure.
struct Destination {
  std::vector<std::uint8_t>* memory = nullptr;
  FileReplacement* replacement = nullptr;
  int writeError = 0;
};

void writeToDestination(png_structp png, png_bytep data, png_size_t length) {
  auto* destination = static_cast<Destination*>(png_get_io_ptr(png));
  if (destination->memory == nullptr) {
    errno = 0;
    if (std::fwrite(data, 1, length, destination->replacement->stream()) == length) return;
    destination->writeError = errno != 0 ? errno : EIO;
    png_error(png, "write error");
  }
  bool outOfMemory = false;
  try {
    destination->memory->insert(destination->memory->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  if (outOfMemory) png_error(png, "not enough memory for the encoded file");
}

// FileReplacement::commit flushes the whole file.
void flushNothing(png_structp) {}

// The metadata chunks as libpng takes them, pointing into the items.
struct MetadataChunks {
  const MetadataItem* profile = nullptr;
  const MetadataItem* exif = nullptr;
  std::vector<png_text> texts;
  // libpng measures a text with strlen: each one's copy with its NUL.
  std::deque<std::string> textCopies;
  std::optional<PixelDensity> density;

  void addText(const MetadataItem& item, const char* keyword, bool international);
};

void MetadataChunks::addText(const MetadataItem& item, const char* keyword, bool international) {
  const std::string& copy = textCopies.emplace_back(item.bytes.begin(), item.bytes.end());
  png_text text{};
  const bool plain = copy.size() <= kLongestPlainText;
  text.compression = international
                         ? (plain ? PNG_ITXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_zTXt)
                         : (plain ? PNG_TEXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_zTXt);
  // libpng only reads through these pointers.
  text.key = const_cast<png_charp>(keyword);
  text.text = const_cast<png_charp>(copy.c_str());
  texts.push_back(text);
}

MetadataChunks chunksOf(const PictureMetadata& metadata) {
  MetadataChunks chunks;
  for (const MetadataItem& item : metadata.items) {
    switch (item.kind) {
      case MetadataKind::IccProfile:
        if (chunks.profile == nullptr && !item.bytes.empty()) chunks.profile = &item;
        break;
      case MetadataKind::Exif:
        if (chunks.exif == nullptr && !item.bytes.empty()) chunks.exif = &item;
        break;
      case MetadataKind::Xmp:
        chunks.addText(item, kXmpKeyword, true);
        // XMP stays uncompressed, so that tools scanning for it find it.
        chunks.texts.back().compression = PNG_ITXT_COMPRESSION_NONE;
        break;
      case MetadataKind::Text:
      case MetadataKind::UnicodeText:
        // libpng refuses a keyword outside 1 to 79 characters.
        if (!item.name.empty() && item.name.size() < 80) {
          chunks.addText(item, item.name.c_str(), item.kind == MetadataKind::UnicodeText);
        }
        break;
      case MetadataKind::ExtendedXmp:
      case MetadataKind::Iptc:
      case MetadataKind::Comment:
        break;
    }
  }
  chunks.density = metadata.density;
  return chunks;
}

// pHYs: pixels per metre, or only the aspect.
void setDensity(png_structp png, png_infop info, const PixelDensity& density) {
  double scale = 1;
  int unit = PNG_RESOLUTION_METER;
  switch (density.unit) {
    case PixelDensity::Unit::None:
      unit = PNG_RESOLUTION_UNKNOWN;
      break;
    case PixelDensity::Unit::Inch:
      scale = 1 / 0.0254;
      break;
    case PixelDensity::Unit::Centimetre:
      scale = 100;
      break;
    case PixelDensity::Unit::Metre:
      break;
  }
  // pHYs holds whole numbers of 1 to 2^31 − 1.
  const double x = std::round(density.x * scale);
  const double y = std::round(density.y * scale);
  if (!(x >= 1 && y >= 1 && x <= 0x7FFFFFFF && y <= 0x7FFFFFFF)) return;
  png_set_pHYs(png, info, static_cast<png_uint_32>(x), static_cast<png_uint_32>(y), unit);
}

bool writeHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                 int colourType, int bits, const MetadataChunks* chunks) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, bits, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (chunks->profile != nullptr) {
    const MetadataItem* profile = chunks->profile;
    png_set_iCCP(png, info, profile->name.empty() ? "ICC profile" : profile->name.c_str(),
                 PNG_COMPRESSION_TYPE_BASE, profile->bytes.data(),
                 static_cast<png_uint_32>(profile->bytes.size()));
  }
  if (chunks->exif != nullptr) {
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(chunks->exif->bytes.size()),
                   const_cast<png_bytep>(chunks->exif->bytes.data()));
  }
  if (!chunks->texts.empty()) {
    png_set_text(png, info, chunks->texts.data(), static_cast<int>(chunks->texts.size()));
  }
  if (chunks->density) setDensity(png, info, *chunks->density);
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

  WriteStructs(ErrorSink* sink, Destination* destination) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, keepReasonAndJump, ignoreWarning);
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

// libpng writes the signature, the header and the metadata chunks; the
// image data is filtered here and compressed by zlib in pieces on two
// threads (huffman_zlib_stream.h). Every row takes the Up filter (its
// difference from the row above, the first row's from zeros), and deflate
// codes the bytes without string matching: photographs' grain leaves it
// little to find, and Huffman coding alone is about 17 times as fast as
// libpng's default (level 6, every filter tried on every row) for files
// about a quarter larger.
class PngWriter final : public PictureWriter, public SampleWriter {
 public:
  // Samples in `layout`.
  PngWriter(Destination destination, std::int32_t width, std::int32_t height,
            const SampleLayout& layout, const PictureMetadata& metadata)
      : destination_(destination),
        structs_(&sink_, &destination_),
        width_(width),
        height_(height),
        kind_(PictureKind::DirectColour),
        samples_(layout) {
    if (width < 1 || height < 1) throw std::invalid_argument("a PNG picture has at least 1 × 1");
    const int colourType = (layout.colourChannels == 3 ? PNG_COLOR_MASK_COLOR : 0) |
                           (layout.alpha ? PNG_COLOR_MASK_ALPHA : 0);
    const MetadataChunks chunks = chunksOf(metadata);
    run([&] {
      return writeHeader(structs_.png, structs_.info, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height), colourType, layout.bits, &chunks);
    });
    startRows(static_cast<std::size_t>(width) * layout.samplesPerPixel() *
              static_cast<std::size_t>(layout.bits / 8));
  }

  void writeSamples(const std::uint16_t* rows, std::int32_t count) override {
    if (count < 0 || count > height_ - rowsWritten_) {
      throw std::invalid_argument("more rows than the picture has left");
    }
    if (failure_) std::rethrow_exception(failure_);
    const std::size_t rowSamples = static_cast<std::size_t>(width_) * samples_->samplesPerPixel();
    for (std::int32_t row = 0; row < count; ++row) {
      const std::uint16_t* source = rows + static_cast<std::size_t>(row) * rowSamples;
      if (samples_->bits == 8) {
        std::copy_n(source, rowSamples, fileRow_.begin());
      } else {
        // PNG stores 16-bit samples most significant byte first.
        for (std::size_t sample = 0; sample < rowSamples; ++sample) {
          fileRow_[sample * 2] = static_cast<std::uint8_t>(source[sample] >> 8);
          fileRow_[sample * 2 + 1] = static_cast<std::uint8_t>(source[sample]);
        }
      }
      filterRow(fileRow_.data());
    }
    endBand(count);
  }

  PngWriter(Destination destination, std::int32_t width, std::int32_t height, PictureKind kind,
            const std::vector<PackedColor>& palette, const PictureMetadata& metadata)
      : destination_(destination),
        structs_(&sink_, &destination_),
        width_(width),
        height_(height),
        kind_(kind) {
    if (width < 1 || height < 1) throw std::invalid_argument("a PNG picture has at least 1 × 1");
    // A grey palette picture's indexes are not its greys (a JPEG's palette
    // has 236 entries), so its rows are translated.
    const bool grey = kind_ == PictureKind::GreyPalette;
    if (grey) {
      for (std::size_t index = 0; index < palette.size() && index < greys_.size(); ++index) {
        greys_[index] = static_cast<std::uint8_t>(splitColor(palette[index]).R);
      }
    }
    const MetadataChunks chunks = chunksOf(metadata);
    run([&] {
      return writeHeader(structs_.png, structs_.info, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height),
                         grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, 8, &chunks);
    });
    startRows(static_cast<std::size_t>(width) * (grey ? 1 : 3));
  }

  void writeRows(const std::uint8_t* rows, std::int32_t count) override {
    if (count < 0 || count > height_ - rowsWritten_) {
      throw std::invalid_argument("more rows than the picture has left");
    }
    if (failure_) std::rethrow_exception(failure_);
    const std::size_t rowBytes = previousRow_.size();
    for (std::int32_t row = 0; row < count; ++row) {
      const std::uint8_t* source = rows + static_cast<std::size_t>(row) * rowBytes;
      if (kind_ == PictureKind::GreyPalette) {
        for (std::size_t x = 0; x < rowBytes; ++x) fileRow_[x] = greys_[source[x]];
        source = fileRow_.data();
      }
      filterRow(source);
    }
    endBand(count);
  }

  void finish() override {
    if (finished_) return;
    if (rowsWritten_ != height_) throw std::invalid_argument("finish before the last row");
    stream_.finish();
    writeImageData(true);
    run([&] { return writeChunk(structs_.png, "IEND", nullptr, 0); });
    finished_ = true;
  }

 private:
  void startRows(std::size_t rowBytes) {
    previousRow_.assign(rowBytes, 0);
    fileRow_.resize(rowBytes);
    filteredRow_.resize(1 + rowBytes);
  }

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

  void endBand(std::int32_t rows) {
    rowsWritten_ += rows;
    writeImageData(false);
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
    try {
      if (destination_.writeError != 0) {
        throw cannotCreateFailure(destination_.replacement->path(), destination_.writeError);
      }
      throw failureFrom(sink_);
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

  Destination destination_;
  ErrorSink sink_;
  WriteStructs structs_;
  std::int32_t width_;
  std::int32_t height_;
  PictureKind kind_;
  // Set when writing samples.
  std::optional<SampleLayout> samples_;
  std::array<std::uint8_t, 256> greys_{};
  // The last row as stored (zeros before the first), the row being made
  // ready, and that row filtered.
  std::vector<std::uint8_t> previousRow_;
  std::vector<std::uint8_t> fileRow_;
  std::vector<std::uint8_t> filteredRow_;
  HuffmanZlibStream stream_;
  std::int32_t rowsWritten_ = 0;
  bool finished_ = false;
  std::exception_ptr failure_;
};

}  // namespace

std::string_view PngFormat::name() const {
  return "PNG";
}

std::span<const std::string_view> PngFormat::extensions() const {
  return kExtensions;
}

bool PngFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  constexpr std::size_t kSignatureSize = 8;
  return firstBytes.size() >= kSignatureSize &&
         png_sig_cmp(firstBytes.data(), 0, kSignatureSize) == 0;
}

bool PngFormat::writes(MetadataKind kind) const {
  return kind == MetadataKind::Exif || kind == MetadataKind::Xmp ||
         kind == MetadataKind::IccProfile || kind == MetadataKind::Text ||
         kind == MetadataKind::UnicodeText;
}

std::unique_ptr<PictureReader> PngFormat::openReader(std::span<const std::uint8_t> bytes) const {
  return std::make_unique<PngReader>(bytes);
}

std::unique_ptr<PictureReader> PngFormat::openReader(StdioFile file,
                                                     const std::string& path) const {
  return std::make_unique<PngReader>(std::move(file), path);
}

std::unique_ptr<PictureWriter> PngFormat::openWriter(FileReplacement& destination,
                                                     std::int32_t width, std::int32_t height,
                                                     PictureKind kind,
                                                     const std::vector<PackedColor>& palette,
                                                     const PictureMetadata& metadata) const {
  if (destination.stream() == nullptr) throw std::invalid_argument("the file is already complete");
  return std::make_unique<PngWriter>(Destination{nullptr, &destination}, width, height, kind,
                                     palette, metadata);
}

std::unique_ptr<PictureWriter> PngFormat::openWriter(std::vector<std::uint8_t>& destination,
                                                     std::int32_t width, std::int32_t height,
                                                     PictureKind kind,
                                                     const std::vector<PackedColor>& palette,
                                                     const PictureMetadata& metadata) const {
  destination.clear();
  return std::make_unique<PngWriter>(Destination{&destination, nullptr}, width, height, kind,
                                     palette, metadata);
}

std::unique_ptr<SampleWriter> PngFormat::openSampleWriter(FileReplacement& destination,
                                                          std::int32_t width, std::int32_t height,
                                                          const SampleLayout& layout,
                                                          const PictureMetadata& metadata) const {
  if (destination.stream() == nullptr) throw std::invalid_argument("the file is already complete");
  return std::make_unique<PngWriter>(Destination{nullptr, &destination}, width, height, layout,
                                     metadata);
}

std::optional<PictureHeader> PngFormat::peekHeader(std::span<const std::uint8_t> firstBytes) const {
  // The signature, then IHDR: its length and name, width, height, bit
  // depth, colour type, compression, filter and interlace method.
  constexpr std::size_t kHeaderEnd = 29;
  if (!recognises(firstBytes) || firstBytes.size() < kHeaderEnd) return std::nullopt;
  const auto bigEndian32 = [&](std::size_t at) {
    return std::uint32_t{firstBytes[at]} << 24 | std::uint32_t{firstBytes[at + 1]} << 16 |
           std::uint32_t{firstBytes[at + 2]} << 8 | firstBytes[at + 3];
  };
  const std::uint32_t width = bigEndian32(16);
  const std::uint32_t height = bigEndian32(20);
  if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  const int depth = firstBytes[24];
  const int colourType = firstBytes[25];
  PictureHeader header;
  header.width = static_cast<std::int32_t>(width);
  header.height = static_cast<std::int32_t>(height);
  header.kind = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA
                    ? PictureKind::GreyPalette
                    : PictureKind::DirectColour;
  // An interlaced file is read whole: every row as libpng gives it.
  if (firstBytes[28] != PNG_INTERLACE_NONE) {
    const std::uint64_t samplesPerPixel = colourType == PNG_COLOR_TYPE_GRAY         ? 1
                                          : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                          : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                                    : 3;
    header.readerBytes = std::uint64_t{width} * height * samplesPerPixel *
                         static_cast<std::uint64_t>(std::max(1, depth / 8));
  } else {
    header.readerBytes = std::uint64_t{width} * 8;
  }
  return header;
}

std::unique_ptr<PictureFormat> PngFormat::atQuality(int) const {
  return std::make_unique<PngFormat>(*this);
}

const PictureFormat& pngFormat() {
  static const PngFormat format;
  return format;
}

Picture decodePng(std::span<const std::uint8_t> data) {
  return pngFormat().decode(data);
}

std::vector<std::uint8_t> encodePng(const Picture& picture) {
  return pngFormat().encode(picture);
}

}  // namespace unveil
