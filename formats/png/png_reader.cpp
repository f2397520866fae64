#include "png_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "png_errors.h"
#include "png_metadata.h"
#include "png_reading_limits.h"
#include "printable_text.h"

namespace unveil {
namespace {

// Where the bytes come from: memory, or a stdio stream when there is one. A
// file's read error is kept apart from its end, which reads as a memory
// buffer's end does.
struct Source {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
  std::FILE* file = nullptr;
  int readError = 0;
  // The chunks before the pixels as they pass.
  PngChunkLog* chunks = nullptr;
};

// The bytes read, as libpng is to see them.
void logRead(png_structp png, Source& source, png_bytep bytes, png_size_t length) {
  if (source.chunks == nullptr) return;
  if (PngChunkSeen* chunk = source.chunks->see(bytes, length))
    admitChunk(png, static_cast<PngMemoryCount*>(png_get_mem_ptr(png)), *chunk, bytes + 4);
}

void readFromSource(png_structp png, png_bytep destination, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->file == nullptr) {
    if (length > source->data.size() - source->offset) png_error(png, "the file ends too early");
    std::memcpy(destination, source->data.data() + source->offset, length);
    source->offset += length;
    logRead(png, *source, destination, length);
    return;
  }
  errno = 0;
  if (std::fread(destination, 1, length, source->file) == length) {
    logRead(png, *source, destination, length);
    return;
  }
  if (std::ferror(source->file)) {
    source->readError = errno != 0 ? errno : EIO;
    png_error(png, "read error");
  }
  png_error(png, "the file ends too early");
}

// Reads the header (every chunk before the image data): the layout of the
// samples as read and whether the file is interlaced. Transparency given by
// tRNS (a palette's alphas, or the one grey or colour that is transparent)
// is an alpha sample, as a file's own alpha is.
bool readHeader(png_structp png, png_infop info, BandLayout* layout, bool* interlaced) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const int colourType = png_get_color_type(png, info);
  layout->colourChannels = (colourType & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
  // libpng drops a tRNS chunk from a file with alpha of its own.
  layout->alpha =
      (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  layout->bits = png_get_bit_depth(png, info) == 16 ? 16 : 8;
  *interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  return true;
}

// Asks for the samples as the layout says: palette as R, G, B, grey below 8
// bits as 8, tRNS as an alpha sample of the samples' depth (a palette's at
// 8 bits), 16-bit samples in the machine's byte order.
bool setTransforms(png_structp png, png_infop info, const BandLayout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  if (layout.bits == 16) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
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

// libpng's structures of one reading, released however the reader ends,
// also when its constructor fails.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;

  ReadStructs(PngMemoryCount* count, PngErrorSink* sink, Source* source) {
    png = createLimitedReadStruct(count, sink, keepPngReasonAndJump, notePngWarning);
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
  // Reads the header (every chunk before the image data).
  explicit PngReader(ByteSource source)
      : path_(std::move(source.path)),
        file_(std::move(source.file)),
        source_{source.memory, 0, file_.get(), 0, &chunks_},
        structs_(&memory_, &sink_, &source_) {
    sink_.chunks = &chunks_;
    memory_.chunks = &chunks_;
    if (!readHeader(structs_.png, structs_.info, &layout_, &interlaced_)) failHeader();
    chunks_.stop();
    headerBytes_ = memory_.held;
    liftHeaderLimit(structs_.png, &memory_);
    width_ = png_get_image_width(structs_.png, structs_.info);
    height_ = png_get_image_height(structs_.png, structs_.info);
  }

  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  std::int32_t width() const override { return static_cast<std::int32_t>(width_); }
  std::int32_t height() const override { return static_cast<std::int32_t>(height_); }
  const BandLayout& layout() const override { return layout_; }
  const PictureMetadata& metadata() const override { return metadata_; }
  // What the reader holds besides the rows asked of it: an interlaced
  // picture whole, else libpng's buffers of a few rows; and the metadata
  // chunks, which libpng holds and the metadata copies on its way out.
  std::uint64_t heldBytes() const {
    return (interlaced_ ? rowBytes() * std::uint64_t{height_} : std::uint64_t{width_} * 8) +
           kMetadataCopies * headerBytes_;
  }

  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readRows needs room for at least one row");
    if (failure_) std::rethrow_exception(failure_);
    const std::int32_t rows = std::min(maximumRows, height() - rowsRead_);
    if (rows == 0) return 0;
    const std::size_t stride = rowBytes();
    try {
      if (!interlaced_) {
        std::int32_t read = 0;
        if (!readBand(structs_.png, destination, stride, rows, &read)) fail();
        rowsRead_ += read;
        return rows;
      }
      if (rowsRead_ == 0 && rows == height()) {
        // Asked for the whole picture: the passes go straight to its rows.
        readInterlaced(destination);
      } else {
        if (whole_.empty()) {
          whole_.resize(stride * height_);
          readInterlaced(whole_.data());
        }
        std::memcpy(destination, whole_.data() + static_cast<std::size_t>(rowsRead_) * stride,
                    static_cast<std::size_t>(rows) * stride);
      }
      rowsRead_ += rows;
      return rows;
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

 private:
  // The metadata past the header and libpng's transforms for the rows.
  void startDecoding() override {
    metadata_ = readPngMetadata(structs_.png, structs_.info);
    // A profile libpng refused is handed on as one without bytes, as the
    // JPEG reader hands on one whose chunks do not fit together, so that it
    // is reported as a profile that cannot be read rather than as none.
    const bool profileDropped =
        sink_.profileComplaint ||
        std::any_of(chunks_.chunks().begin(), chunks_.chunks().end(), [](const PngChunkSeen& c) {
          return c.type == "iCCP" && !c.complaints.empty();
        });
    if (profileDropped && metadata_.find(MetadataKind::IccProfile) == nullptr) {
      metadata_.items.insert(metadata_.items.begin(), {MetadataKind::IccProfile, {}, "", {}});
    }
    // So too each text and EXIF libpng dropped, as itself and why: the
    // report names them as left out rather than the file as having none.
    metadata_.leftOut = droppedPngChunks(chunks_);
    if (!setTransforms(structs_.png, structs_.info, layout_)) fail();
    if (png_get_channels(structs_.png, structs_.info) !=
            static_cast<int>(layout_.samplesPerPixel()) ||
        png_get_bit_depth(structs_.png, structs_.info) != layout_.bits) {
      throw PngFailure("PNG エラー: unsupported sample layout");
    }
  }

  void readInterlaced(std::uint8_t* rows) {
    std::vector<png_bytep> pointers(height_);
    for (std::size_t y = 0; y < pointers.size(); ++y) pointers[y] = rows + y * rowBytes();
    if (!readWhole(structs_.png, pointers.data())) fail();
  }

  // Throws for what libpng met: a read error of the file before libpng's
  // own reason.
  [[noreturn]] void fail() const {
    if (source_.readError != 0) throw cannotOpenFailure(path_, source_.readError);
    throw pngFailureFrom(sink_);
  }

  // As fail, for the chunks before the pixels: where libpng was refused
  // memory for one and failed for want of memory, the limit is why.
  [[noreturn]] void failHeader() const {
    const std::string reason = sink_.reason;
    const bool forMemory =
        reason.find("memory") != std::string::npos || reason.find("too large") != std::string::npos;
    if (source_.readError != 0 || !memory_.refused || !forMemory) fail();
    throw PngFailure("PNG エラー: " + printableText(sink_.reason) +
                     " (after a chunk needing more than the limit of " +
                     std::to_string(kPngHeaderMemory >> 20) +
                     " MiB for the chunks before the pixels)");
  }

  // Declared before libpng's structures, destroyed after them.
  std::string path_;
  StdioFile file_;
  PngChunkLog chunks_;
  Source source_;
  PngErrorSink sink_;
  PngMemoryCount memory_;
  ReadStructs structs_;
  png_uint_32 width_ = 0;
  png_uint_32 height_ = 0;
  BandLayout layout_;
  bool interlaced_ = false;
  // What libpng held once the chunks before the pixels were read.
  std::uint64_t headerBytes_ = 0;
  PictureMetadata metadata_;
  std::int32_t rowsRead_ = 0;
  // An interlaced file read whole when asked for less than all of it.
  std::vector<std::uint8_t> whole_;
  std::exception_ptr failure_;
};

}  // namespace

std::unique_ptr<PictureReader> openPngReader(ByteSource source) {
  return std::make_unique<PngReader>(std::move(source));
}

std::optional<PictureHeader> peekPngHeader(ByteSource source) {
  try {
    const PngReader reader(std::move(source));
    return PictureHeader{reader.width(), reader.height(), reader.layout(), reader.heldBytes()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace unveil
