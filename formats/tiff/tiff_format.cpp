#include "tiff_format.h"

#include <sys/types.h>
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "file_io.h"
#include "photoshop_resources.h"
#include "tiff_exif.h"

namespace unveil {
namespace {

constexpr std::string_view kExtensions[] = {".tif", ".tiff"};

// Strips of about this many bytes: large enough for Deflate to work well,
// small enough to stay a few rows of a camera picture.
constexpr std::size_t kStripBytes = 256 * 1024;
// zlib's fastest level: on the grain of photographs, after differencing,
// the higher levels cost several times the time for a few per cent.
constexpr int kDeflateLevel = 1;

// Where libtiff's bytes come from or go: memory to read, memory to write,
// or a stdio stream. A stream's read or write error is kept with its errno;
// libtiff's own first complaint is kept as its reason.
struct Stream {
  std::span<const std::uint8_t> data;
  std::vector<std::uint8_t>* memory = nullptr;
  std::FILE* file = nullptr;
  std::uint64_t offset = 0;
  int ioError = 0;
  std::string reason;
};

std::uint64_t memorySize(const Stream& stream) {
  return stream.memory != nullptr ? stream.memory->size() : stream.data.size();
}

tmsize_t readFromStream(thandle_t handle, void* destination, tmsize_t size) {
  auto* stream = static_cast<Stream*>(handle);
  const auto wanted = static_cast<std::size_t>(size);
  if (stream->file != nullptr) {
    errno = 0;
    const std::size_t read = std::fread(destination, 1, wanted, stream->file);
    if (read < wanted && std::ferror(stream->file)) {
      stream->ioError = errno != 0 ? errno : EIO;
      return -1;
    }
    return static_cast<tmsize_t>(read);
  }
  const std::uint64_t size64 = memorySize(*stream);
  const std::size_t available =
      stream->offset >= size64 ? 0 : static_cast<std::size_t>(size64 - stream->offset);
  const std::size_t read = std::min(wanted, available);
  const std::uint8_t* bytes =
      stream->memory != nullptr ? stream->memory->data() : stream->data.data();
  if (read > 0) std::memcpy(destination, bytes + stream->offset, read);
  stream->offset += read;
  return static_cast<tmsize_t>(read);
}

tmsize_t writeToStream(thandle_t handle, void* source, tmsize_t size) {
  auto* stream = static_cast<Stream*>(handle);
  const auto length = static_cast<std::size_t>(size);
  if (stream->file != nullptr) {
    errno = 0;
    if (std::fwrite(source, 1, length, stream->file) == length) return size;
    stream->ioError = errno != 0 ? errno : EIO;
    return -1;
  }
  if (stream->memory == nullptr) return -1;
  try {
    if (stream->offset + length > stream->memory->size())
      stream->memory->resize(static_cast<std::size_t>(stream->offset + length));
  } catch (const std::bad_alloc&) {
    stream->ioError = ENOMEM;
    return -1;
  }
  std::memcpy(stream->memory->data() + stream->offset, source, length);
  stream->offset += length;
  return size;
}

toff_t seekInStream(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<Stream*>(handle);
  const auto signedOffset = static_cast<std::int64_t>(offset);
  if (stream->file != nullptr) {
    if (fseeko(stream->file, static_cast<off_t>(signedOffset), whence) != 0) {
      stream->ioError = errno != 0 ? errno : EIO;
      return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(ftello(stream->file));
  }
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(stream->offset);
  if (whence == SEEK_END) base = static_cast<std::int64_t>(memorySize(*stream));
  if (base + signedOffset < 0) return static_cast<toff_t>(-1);
  stream->offset = static_cast<std::uint64_t>(base + signedOffset);
  return stream->offset;
}

int closeNothing(thandle_t) {
  return 0;
}

toff_t sizeOfStream(thandle_t handle) {
  auto* stream = static_cast<Stream*>(handle);
  if (stream->file == nullptr) return memorySize(*stream);
  const off_t here = ftello(stream->file);
  fseeko(stream->file, 0, SEEK_END);
  const off_t end = ftello(stream->file);
  fseeko(stream->file, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<toff_t>(end);
}

int mapNothing(thandle_t, void**, toff_t*) {
  return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

int keepFirstError(TIFF*, void* handle, const char*, const char* format, va_list arguments) {
  auto* stream = static_cast<Stream*>(handle);
  if (stream->reason.empty()) {
    char reason[256];
    std::vsnprintf(reason, sizeof reason, format, arguments);
    stream->reason = reason;
  }
  return 1;
}

// Unknown tags and the like never stop a file.
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

// mode "rm" (read, no memory mapping) or "w". Null on failure, with the
// reason in the stream.
TIFF* openTiff(const char* mode, Stream* stream) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, stream);
  TIFF* tiff = TIFFClientOpenExt("TIFF", mode, stream, readFromStream, writeToStream, seekInStream,
                                 closeNothing, sizeOfStream, mapNothing, unmapNothing, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

TiffFailure failureFrom(const Stream& stream) {
  return TiffFailure("TIFF エラー: " +
                     (stream.reason.empty() ? std::string("the file is damaged") : stream.reason));
}

[[noreturn]] void refuse(const std::string& found) {
  throw TiffFailure("TIFF エラー: " + found +
                    "; unveil-cli reads grey and RGB TIFF pictures of 8 or 16 bits per sample, "
                    "with or without unassociated alpha");
}

std::string photometricName(std::uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
      return "a min-is-white grey picture";
    case PHOTOMETRIC_PALETTE:
      return "a palette picture";
    case PHOTOMETRIC_MASK:
      return "a transparency mask";
    case PHOTOMETRIC_SEPARATED:
      return "a CMYK (separated) picture";
    case PHOTOMETRIC_YCBCR:
      return "a YCbCr picture";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
      return "a Lab picture";
    default:
      return "a picture of photometric interpretation " + std::to_string(photometric);
  }
}

std::string sampleFormatName(std::uint16_t format) {
  switch (format) {
    case SAMPLEFORMAT_INT:
      return "signed integer samples";
    case SAMPLEFORMAT_IEEEFP:
      return "floating-point samples";
    default:
      return "samples of format " + std::to_string(format);
  }
}

// Samples of 8 or 16 bits from libtiff's bytes (16-bit ones already in the
// machine's byte order) into std::uint16_t.
void widen(const std::uint8_t* bytes, std::size_t count, int bits, std::uint16_t* samples) {
  if (bits == 16) {
    std::memcpy(samples, bytes, count * 2);
    return;
  }
  for (std::size_t sample = 0; sample < count; ++sample) samples[sample] = bytes[sample];
}

// The bytes of a tag of a count and a pointer; empty when it is absent.
std::vector<std::uint8_t> bytesOfTag(TIFF* tiff, ttag_t tag) {
  std::uint32_t count = 0;
  const std::uint8_t* data = nullptr;
  if (!TIFFGetField(tiff, tag, &count, &data) || data == nullptr) return {};
  return {data, data + count};
}

void addItem(PictureMetadata& metadata, MetadataKind kind, std::vector<std::uint8_t> bytes) {
  if (!bytes.empty()) metadata.items.push_back({kind, std::move(bytes), "", {}});
}

// The items in the order of their tags, and the resolution as the density.
// The IPTC item is Photoshop's resources when the file has them, else the
// IPTC tag's record as their one block.
PictureMetadata readMetadata(TIFF* tiff) {
  PictureMetadata metadata;
  // A damaged EXIF directory is left out, and its complaint is no reason
  // for a failure met later.
  auto* stream = static_cast<Stream*>(TIFFClientdata(tiff));
  const std::string reason = stream->reason;
  std::vector<std::uint8_t> exif;
  if (!readExif(tiff, &exif)) throw failureFrom(*stream);
  stream->reason = reason;
  addItem(metadata, MetadataKind::Exif, std::move(exif));
  addItem(metadata, MetadataKind::Xmp, bytesOfTag(tiff, TIFFTAG_XMLPACKET));
  std::vector<std::uint8_t> resources = bytesOfTag(tiff, TIFFTAG_PHOTOSHOP);
  if (resources.empty()) {
    const std::vector<std::uint8_t> record = bytesOfTag(tiff, TIFFTAG_RICHTIFFIPTC);
    if (!record.empty()) resources = resourcesOfIptcRecord(record);
  }
  addItem(metadata, MetadataKind::Iptc, std::move(resources));
  addItem(metadata, MetadataKind::IccProfile, bytesOfTag(tiff, TIFFTAG_ICCPROFILE));

  float x = 0;
  float y = 0;
  std::uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) &&
      x > 0 && y > 0) {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    const PixelDensity density{unit == RESUNIT_CENTIMETER ? PixelDensity::Unit::Centimetre
                               : unit == RESUNIT_NONE     ? PixelDensity::Unit::None
                                                          : PixelDensity::Unit::Inch,
                               x, y};
    if (density != PixelDensity{}) metadata.density = density;
  }
  return metadata;
}

// Sets the first item of each kind TIFF has a tag for, and the density as
// the resolution tags (per metre as per centimetre); false when libtiff
// refuses a value.
bool setMetadata(TIFF* tiff, const PictureMetadata& metadata) {
  const auto setBytes = [&](ttag_t tag, const std::vector<std::uint8_t>& bytes) {
    return TIFFSetField(tiff, tag, static_cast<std::uint32_t>(bytes.size()), bytes.data()) != 0;
  };
  const auto nonEmpty = [&](MetadataKind kind) {
    const MetadataItem* item = metadata.find(kind);
    return item != nullptr && !item->bytes.empty() ? item : nullptr;
  };
  if (const MetadataItem* xmp = nonEmpty(MetadataKind::Xmp)) {
    if (!setBytes(TIFFTAG_XMLPACKET, xmp->bytes)) return false;
  }
  if (const MetadataItem* iptc = nonEmpty(MetadataKind::Iptc)) {
    // The resources whole, and their IPTC record where readers of TIFF look
    // for it.
    if (!setBytes(TIFFTAG_PHOTOSHOP, iptc->bytes)) return false;
    const std::optional<std::vector<std::uint8_t>> record = iptcRecordOf(iptc->bytes);
    if (record && !record->empty() && !setBytes(TIFFTAG_RICHTIFFIPTC, *record)) return false;
  }
  if (const MetadataItem* profile = nonEmpty(MetadataKind::IccProfile)) {
    if (!setBytes(TIFFTAG_ICCPROFILE, profile->bytes)) return false;
  }
  if (!metadata.density) return true;
  const PixelDensity& density = *metadata.density;
  const double scale = density.unit == PixelDensity::Unit::Metre ? 0.01 : 1;
  const std::uint16_t unit = density.unit == PixelDensity::Unit::None   ? RESUNIT_NONE
                             : density.unit == PixelDensity::Unit::Inch ? RESUNIT_INCH
                                                                        : RESUNIT_CENTIMETER;
  return TIFFSetField(tiff, TIFFTAG_XRESOLUTION, density.x * scale) &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, density.y * scale) &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
}

// Tiles of up to this many pixels a side are read whatever the picture's
// size: writers choose such tiles for any picture, also a small one.
constexpr std::uint32_t kLargestTileSide = 1024;

std::uint32_t roundedUpToSixteen(std::uint32_t value) {
  return static_cast<std::uint32_t>((std::uint64_t{value} + 15) / 16 * 16);
}

class TiffReader final : public PictureReader {
 public:
  explicit TiffReader(std::span<const std::uint8_t> data) {
    stream_.data = data;
    openOrClose();
  }

  TiffReader(StdioFile file, const std::string& path) : path_(path), file_(std::move(file)) {
    stream_.file = file_.get();
    openOrClose();
  }

  ~TiffReader() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }
  TiffReader(const TiffReader&) = delete;
  TiffReader& operator=(const TiffReader&) = delete;

  std::int32_t width() const override { return width_; }
  std::int32_t height() const override { return height_; }
  PictureKind kind() const override {
    return layout_.colourChannels == 1 ? PictureKind::GreyPalette : PictureKind::DirectColour;
  }
  const std::vector<PackedColor>& palette() const override {
    static const std::vector<PackedColor> none;
    return layout_.colourChannels == 1 ? everyGreyPalette() : none;
  }
  SampleLayout sampleLayout() const override { return layout_; }
  const PictureMetadata& metadata() const override { return metadata_; }
  // What the reader holds besides the rows asked of it.
  std::uint64_t heldBytes() const {
    return scanline_.size() + tile_.size() +
           (tiled_ ? rowSampleCount() * tileLength_ * sizeof(std::uint16_t) : 0);
  }

  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readRows needs room for at least one row");
    const std::int32_t rows = std::min(maximumRows, height_ - rowsRead_);
    rowSamples_.resize(rowSampleCount() * static_cast<std::size_t>(std::max(rows, 1)));
    const std::int32_t read = readSamples(rowSamples_.data(), std::max(rows, 1));
    samplesToPictureRows(rowSamples_.data(), static_cast<std::size_t>(width_) * read, layout_,
                         destination);
    return read;
  }

  std::int32_t readSamples(std::uint16_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readSamples needs room for at least one row");
    if (failure_) std::rethrow_exception(failure_);
    const std::int32_t rows = std::min(maximumRows, height_ - rowsRead_);
    try {
      for (std::int32_t row = 0; row < rows; ++row) {
        std::uint16_t* out = destination + static_cast<std::size_t>(row) * rowSampleCount();
        if (tiled_) {
          readTileRowRow(rowsRead_, out);
        } else {
          if (TIFFReadScanline(tiff_, scanline_.data(), static_cast<std::uint32_t>(rowsRead_), 0) <
              0)
            fail();
          widen(scanline_.data(), rowSampleCount(), layout_.bits, out);
        }
        ++rowsRead_;
      }
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
    return rows;
  }

 private:
  std::size_t rowSampleCount() const {
    return static_cast<std::size_t>(width_) * layout_.samplesPerPixel();
  }

  // A constructor that throws runs no destructor, so a file refused after
  // libtiff opened it is closed here.
  void openOrClose() {
    try {
      open();
    } catch (...) {
      if (tiff_ != nullptr) TIFFClose(tiff_);
      tiff_ = nullptr;
      throw;
    }
  }

  void open() {
    tiff_ = openTiff("rm", &stream_);
    if (tiff_ == nullptr) fail();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
      throw TiffFailure("TIFF エラー: the file gives no picture size");
    }
    std::uint16_t bits = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t photometric = 0;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric))
      refuse("the file gives no photometric interpretation");

    if (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_RGB)
      refuse("the file holds " + photometricName(photometric));
    if (sampleFormat != SAMPLEFORMAT_UINT)
      refuse("the file holds " + sampleFormatName(sampleFormat));
    if (bits != 8 && bits != 16) refuse("the file holds " + std::to_string(bits) + "-bit samples");
    const int colourChannels = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const int extra = samplesPerPixel - colourChannels;
    if (extra < 0) {
      refuse("the file holds " + std::to_string(samplesPerPixel) + " samples per pixel for " +
             photometricName(photometric).substr(2));
    }
    if (extra > 1) refuse("the file holds " + std::to_string(extra) + " extra samples per pixel");
    if (extra == 1 && extraCount >= 1 && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA)
      refuse("the file holds associated (premultiplied) alpha");
    if (planar != PLANARCONFIG_CONTIG && samplesPerPixel > 1)
      refuse("the file holds its samples in separate planes (planar configuration 2)");

    Picture::requireWithinLimit(width, height);
    width_ = static_cast<std::int32_t>(width);
    height_ = static_cast<std::int32_t>(height);
    layout_ = SampleLayout{colourChannels, extra == 1, bits};

    metadata_ = readMetadata(tiff_);

    tiled_ = TIFFIsTiled(tiff_) != 0;
    if (tiled_) {
      TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth_);
      TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileLength_);
      if (tileWidth_ == 0 || tileLength_ == 0)
        throw TiffFailure("TIFF エラー: the file gives no tile size");
      // A tile's buffer is the reader's to hold, so a tile may be no larger
      // than the picture (to a whole 16 pixels, as tiles are) or than
      // kLargestTileSide, whichever is larger; a file whose tiles are
      // larger (written only to make a reader allocate) is refused.
      if (tileWidth_ > std::max(roundedUpToSixteen(width), kLargestTileSide) ||
          tileLength_ > std::max(roundedUpToSixteen(height), kLargestTileSide)) {
        refuse("the file holds tiles of " + std::to_string(tileWidth_) + " × " +
               std::to_string(tileLength_) + " pixels, larger than its picture");
      }
      tile_.resize(static_cast<std::size_t>(TIFFTileSize64(tiff_)));
    } else {
      scanline_.resize(static_cast<std::size_t>(TIFFScanlineSize64(tiff_)));
      if (scanline_.size() < rowSampleCount() * (bits / 8))
        throw TiffFailure("TIFF エラー: the file's rows are shorter than its width");
    }
  }

  // A row of a tiled file, from the row of tiles holding it, read whole
  // when the row is its first.
  void readTileRowRow(std::int32_t row, std::uint16_t* out) {
    const auto tileLength = static_cast<std::int32_t>(tileLength_);
    const std::int32_t top = row / tileLength * tileLength;
    if (band_.empty() || top != bandTop_) {
      const std::int32_t bandRows = std::min(tileLength, height_ - top);
      // The rows of the picture only, however far the tiles reach below it.
      band_.resize(rowSampleCount() * static_cast<std::size_t>(bandRows));
      const std::size_t spp = layout_.samplesPerPixel();
      const std::size_t tileRowSamples = tileWidth_ * spp;
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width_); x += tileWidth_) {
        if (TIFFReadTile(tiff_, tile_.data(), x, static_cast<std::uint32_t>(top), 0, 0) < 0) fail();
        const std::size_t columns = std::min<std::size_t>(tileWidth_, width_ - x);
        for (std::int32_t tileRow = 0; tileRow < bandRows; ++tileRow) {
          widen(tile_.data() + tileRow * tileRowSamples * (layout_.bits / 8), columns * spp,
                layout_.bits, band_.data() + tileRow * rowSampleCount() + x * spp);
        }
      }
      bandTop_ = top;
    }
    std::copy_n(band_.data() + static_cast<std::size_t>(row - top) * rowSampleCount(),
                rowSampleCount(), out);
  }

  // Throws for what libtiff met: a read error of the file before libtiff's
  // own reason.
  [[noreturn]] void fail() const {
    if (stream_.ioError != 0) throw cannotOpenFailure(path_, stream_.ioError);
    throw failureFrom(stream_);
  }

  // Declared before libtiff's handle, destroyed after it.
  std::string path_;
  StdioFile file_;
  Stream stream_;
  TIFF* tiff_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  SampleLayout layout_;
  PictureMetadata metadata_;
  bool tiled_ = false;
  std::uint32_t tileWidth_ = 0;
  std::uint32_t tileLength_ = 0;
  std::vector<std::uint8_t> scanline_;
  std::vector<std::uint8_t> tile_;
  // The current row of tiles as samples, and its first row.
  std::vector<std::uint16_t> band_;
  std::int32_t bandTop_ = 0;
  std::vector<std::uint16_t> rowSamples_;
  std::int32_t rowsRead_ = 0;
  std::exception_ptr failure_;
};

class TiffSampleWriter final : public SampleWriter {
 public:
  TiffSampleWriter(Stream stream, std::string path, std::int32_t width, std::int32_t height,
                   const SampleLayout& layout, const PictureMetadata& metadata)
      : stream_(std::move(stream)),
        path_(std::move(path)),
        width_(width),
        height_(height),
        layout_(layout) {
    if (width < 1 || height < 1) throw std::invalid_argument("a TIFF picture has at least 1 × 1");
    if (layout.bits != 8 && layout.bits != 16)
      throw std::invalid_argument("TIFF samples are written at 8 or 16 bits");
    // A constructor that throws runs no destructor, so a header libtiff
    // refuses closes the handle here.
    try {
      openWithHeader(metadata);
    } catch (...) {
      if (tiff_ != nullptr) TIFFClose(tiff_);
      tiff_ = nullptr;
      throw;
    }
  }

  ~TiffSampleWriter() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  void writeSamples(const std::uint16_t* rows, std::int32_t count) override {
    if (failure_) std::rethrow_exception(failure_);
    if (count < 0 || count > height_ - rowsWritten_)
      throw std::invalid_argument("more rows than the picture has left");
    try {
      for (std::int32_t row = 0; row < count; ++row) {
        const std::uint16_t* samples = rows + static_cast<std::size_t>(row) * rowSampleCount();
        // libtiff's differencing works on the row in place, so it gets a copy.
        if (layout_.bits == 16) {
          std::memcpy(scanline_.data(), samples, scanline_.size());
        } else {
          for (std::size_t sample = 0; sample < scanline_.size(); ++sample)
            scanline_[sample] = static_cast<std::uint8_t>(samples[sample]);
        }
        if (TIFFWriteScanline(tiff_, scanline_.data(), static_cast<std::uint32_t>(rowsWritten_),
                              0) < 0)
          fail();
        ++rowsWritten_;
      }
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

  void finish() override {
    if (failure_) std::rethrow_exception(failure_);
    if (tiff_ == nullptr) return;
    if (rowsWritten_ != height_) throw std::invalid_argument("finish before the last row");
    try {
      if (!TIFFWriteDirectory(tiff_)) fail();
      TIFFClose(tiff_);
      tiff_ = nullptr;
      if (stream_.ioError != 0) fail();
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

 private:
  // Opens libtiff's handle and sets the header's tags.
  void openWithHeader(const PictureMetadata& metadata) {
    const SampleLayout& layout = layout_;
    tiff_ = openTiff("w", &stream_);
    if (tiff_ == nullptr) fail();
    // The EXIF and GPS directories go before the picture, whose directory
    // libtiff writes when the last row is in.
    const MetadataItem* exif = metadata.find(MetadataKind::Exif);
    if (exif != nullptr && !exif->bytes.empty() &&
        !writeExifDirectories(tiff_, exif->bytes, width_, height_))
      fail();
    const std::size_t rowBytes = rowSampleCount() * static_cast<std::size_t>(layout.bits / 8);
    const auto rowsPerStrip =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, height_));
    bool set =
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width_)) &&
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height_)) &&
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, layout.bits) &&
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, static_cast<int>(layout.samplesPerPixel())) &&
        TIFFSetField(tiff_, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC,
                     layout.colourChannels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
        TIFFSetField(tiff_, TIFFTAG_ZIPQUALITY, kDeflateLevel) &&
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (set && layout.alpha) {
      std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
      set = TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    if (!set || !setMetadata(tiff_, metadata)) fail();
    scanline_.resize(rowBytes);
  }

  std::size_t rowSampleCount() const {
    return static_cast<std::size_t>(width_) * layout_.samplesPerPixel();
  }

  [[noreturn]] void fail() const {
    if (stream_.ioError != 0) throw cannotCreateFailure(path_, stream_.ioError);
    throw failureFrom(stream_);
  }

  Stream stream_;
  std::string path_;
  std::int32_t width_;
  std::int32_t height_;
  SampleLayout layout_;
  TIFF* tiff_ = nullptr;
  std::vector<std::uint8_t> scanline_;
  std::int32_t rowsWritten_ = 0;
  std::exception_ptr failure_;
};

// The picture model's 8-bit rows as samples.
class TiffRowWriter final : public PictureWriter {
 public:
  TiffRowWriter(std::unique_ptr<SampleWriter> writer, std::int32_t width, PictureKind kind,
                const std::vector<PackedColor>& palette)
      : writer_(std::move(writer)),
        width_(static_cast<std::size_t>(width)),
        kind_(kind),
        palette_(palette) {
    samples_.resize(width_ * (kind == PictureKind::GreyPalette ? 1 : 3));
  }

  void writeRows(const std::uint8_t* rows, std::int32_t count) override {
    const std::size_t rowBytes = width_ * (kind_ == PictureKind::GreyPalette ? 1 : 3);
    for (std::int32_t row = 0; row < count; ++row) {
      pictureRowsToSamples(rows + static_cast<std::size_t>(row) * rowBytes, width_, kind_, palette_,
                           samples_.data());
      writer_->writeSamples(samples_.data(), 1);
    }
  }
  void finish() override { writer_->finish(); }

 private:
  std::unique_ptr<SampleWriter> writer_;
  std::size_t width_;
  PictureKind kind_;
  std::vector<PackedColor> palette_;
  std::vector<std::uint16_t> samples_;
};

SampleLayout layoutOfKind(PictureKind kind) {
  return SampleLayout{kind == PictureKind::GreyPalette ? 1 : 3, false, 8};
}

}  // namespace

std::string_view TiffFormat::name() const {
  return "TIFF";
}

std::span<const std::string_view> TiffFormat::extensions() const {
  return kExtensions;
}

bool TiffFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  if (firstBytes.size() < 4) return false;
  const std::uint8_t* b = firstBytes.data();
  // Classic TIFF (42) or BigTIFF (43), either byte order.
  const bool little = b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0;
  const bool big = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43);
  return little || big;
}

std::optional<PictureHeader> TiffFormat::peekHeader(
    std::span<const std::uint8_t> firstBytes) const {
  if (!recognises(firstBytes)) return std::nullopt;
  try {
    const TiffReader reader(firstBytes);
    return PictureHeader{reader.width(), reader.height(), reader.kind(), reader.heldBytes()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::unique_ptr<PictureFormat> TiffFormat::atQuality(int) const {
  return std::make_unique<TiffFormat>(*this);
}

std::unique_ptr<PictureReader> TiffFormat::openReader(std::span<const std::uint8_t> bytes) const {
  return std::make_unique<TiffReader>(bytes);
}

std::unique_ptr<PictureReader> TiffFormat::openReader(StdioFile file,
                                                      const std::string& path) const {
  return std::make_unique<TiffReader>(std::move(file), path);
}

bool TiffFormat::writes(MetadataKind kind) const {
  return kind == MetadataKind::Exif || kind == MetadataKind::Xmp || kind == MetadataKind::Iptc ||
         kind == MetadataKind::IccProfile;
}

std::unique_ptr<PictureWriter> TiffFormat::openWriter(FileReplacement& destination,
                                                      std::int32_t width, std::int32_t height,
                                                      PictureKind kind,
                                                      const std::vector<PackedColor>& palette,
                                                      const PictureMetadata& metadata) const {
  return std::make_unique<TiffRowWriter>(
      openSampleWriter(destination, width, height, layoutOfKind(kind), metadata), width, kind,
      palette);
}

std::unique_ptr<PictureWriter> TiffFormat::openWriter(std::vector<std::uint8_t>& destination,
                                                      std::int32_t width, std::int32_t height,
                                                      PictureKind kind,
                                                      const std::vector<PackedColor>& palette,
                                                      const PictureMetadata& metadata) const {
  return std::make_unique<TiffRowWriter>(
      openSampleWriter(destination, width, height, layoutOfKind(kind), metadata), width, kind,
      palette);
}

std::unique_ptr<SampleWriter> TiffFormat::openSampleWriter(FileReplacement& destination,
                                                           std::int32_t width, std::int32_t height,
                                                           const SampleLayout& layout,
                                                           const PictureMetadata& metadata) const {
  if (destination.stream() == nullptr) throw std::invalid_argument("the file is already complete");
  Stream stream;
  stream.file = destination.stream();
  return std::make_unique<TiffSampleWriter>(std::move(stream), destination.path(), width, height,
                                            layout, metadata);
}

std::unique_ptr<SampleWriter> TiffFormat::openSampleWriter(std::vector<std::uint8_t>& destination,
                                                           std::int32_t width, std::int32_t height,
                                                           const SampleLayout& layout,
                                                           const PictureMetadata& metadata) const {
  destination.clear();
  Stream stream;
  stream.memory = &destination;
  return std::make_unique<TiffSampleWriter>(std::move(stream), "", width, height, layout, metadata);
}

const TiffFormat& tiffFormat() {
  static const TiffFormat format;
  return format;
}

}  // namespace unveil
