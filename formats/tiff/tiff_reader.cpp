#include "tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tiff_metadata.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

// Tiles of up to this many pixels a side are read whatever the picture's
// size: writers choose such tiles for any picture, also a small one.
constexpr std::uint32_t kLargestTileSide = 1024;

std::uint32_t roundedUpToSixteen(std::uint32_t value) {
  return static_cast<std::uint32_t>((std::uint64_t{value} + 15) / 16 * 16);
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

class TiffReader final : public PictureReader {
 public:
  // Reads the header; with headerOnly, neither the metadata nor anything
  // for the rows.
  TiffReader(ByteSource source, bool headerOnly)
      : path_(std::move(source.path)), file_(std::move(source.file)) {
    stream_.memory = source.memory;
    stream_.file = file_.get();
    // A constructor that throws runs no destructor, so a file refused after
    // libtiff opened it is closed here.
    try {
      open(headerOnly);
    } catch (...) {
      if (tiff_ != nullptr) TIFFClose(tiff_);
      tiff_ = nullptr;
      throw;
    }
  }

  ~TiffReader() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }
  TiffReader(const TiffReader&) = delete;
  TiffReader& operator=(const TiffReader&) = delete;

  std::int32_t width() const override { return width_; }
  std::int32_t height() const override { return height_; }
  const BandLayout& layout() const override { return layout_; }
  const PictureMetadata& metadata() const override { return metadata_; }
  // What the reader holds besides the rows asked of it.
  std::uint64_t heldBytes() const {
    return tiled_ ? tileBytes_ + rowBytes() * tileLength_ : scanlineBytes_;
  }

  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readRows needs room for at least one row");
    if (failure_) std::rethrow_exception(failure_);
    const std::int32_t rows = std::min(maximumRows, height_ - rowsRead_);
    const std::size_t stride = rowBytes();
    try {
      for (std::int32_t row = 0; row < rows; ++row) {
        std::uint8_t* out = destination + static_cast<std::size_t>(row) * stride;
        if (tiled_) {
          readTileRowRow(rowsRead_, out);
        } else if (scanline_.empty()) {
          // A row as stored is a row of the layout: libtiff reads straight into it.
          if (TIFFReadScanline(tiff_, out, static_cast<std::uint32_t>(rowsRead_), 0) < 0) fail();
        } else {
          if (TIFFReadScanline(tiff_, scanline_.data(), static_cast<std::uint32_t>(rowsRead_), 0) <
              0)
            fail();
          std::memcpy(out, scanline_.data(), stride);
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
  void open(bool headerOnly) {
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
    layout_ = BandLayout{colourChannels, extra == 1, bits, {}};

    // A header read for the batch's memory needs no metadata.
    if (!headerOnly) metadata_ = readTiffMetadata(tiff_);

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
      tileBytes_ = static_cast<std::size_t>(TIFFTileSize64(tiff_));
      if (!headerOnly) tile_.resize(tileBytes_);
    } else {
      scanlineBytes_ = static_cast<std::size_t>(TIFFScanlineSize64(tiff_));
      if (scanlineBytes_ < rowBytes())
        throw TiffFailure("TIFF エラー: the file's rows are shorter than its width");
      if (!headerOnly && scanlineBytes_ > rowBytes()) scanline_.resize(scanlineBytes_);
    }
  }

  // A row of a tiled file, from the row of tiles holding it, read whole
  // when the row is its first.
  void readTileRowRow(std::int32_t row, std::uint8_t* out) {
    const auto tileLength = static_cast<std::int32_t>(tileLength_);
    const std::int32_t top = row / tileLength * tileLength;
    const std::size_t stride = rowBytes();
    if (band_.empty() || top != bandTop_) {
      const std::int32_t bandRows = std::min(tileLength, height_ - top);
      // The rows of the picture only, however far the tiles reach below it.
      band_.resize(stride * static_cast<std::size_t>(bandRows));
      const std::size_t pixelBytes = layout_.bytesPerPixel();
      const std::size_t tileRowBytes = tileWidth_ * pixelBytes;
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width_); x += tileWidth_) {
        if (TIFFReadTile(tiff_, tile_.data(), x, static_cast<std::uint32_t>(top), 0, 0) < 0) fail();
        const std::size_t columns = std::min<std::size_t>(tileWidth_, width_ - x);
        for (std::int32_t tileRow = 0; tileRow < bandRows; ++tileRow) {
          std::memcpy(band_.data() + tileRow * stride + x * pixelBytes,
                      tile_.data() + tileRow * tileRowBytes, columns * pixelBytes);
        }
      }
      bandTop_ = top;
    }
    std::memcpy(out, band_.data() + static_cast<std::size_t>(row - top) * stride, stride);
  }

  // Throws for what libtiff met: a read error of the file before libtiff's
  // own reason.
  [[noreturn]] void fail() const {
    if (stream_.readError != 0) throw cannotOpenFailure(path_, stream_.readError);
    throw tiffFailureFrom(stream_);
  }

  // Declared before libtiff's handle, destroyed after it.
  std::string path_;
  StdioFile file_;
  TiffStream stream_;
  TIFF* tiff_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  BandLayout layout_;
  PictureMetadata metadata_;
  bool tiled_ = false;
  std::uint32_t tileWidth_ = 0;
  std::uint32_t tileLength_ = 0;
  std::size_t tileBytes_ = 0;
  std::size_t scanlineBytes_ = 0;
  // A stored row longer than the layout's; empty when the two agree.
  std::vector<std::uint8_t> scanline_;
  std::vector<std::uint8_t> tile_;
  // The current row of tiles, and its first row.
  std::vector<std::uint8_t> band_;
  std::int32_t bandTop_ = 0;
  std::int32_t rowsRead_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

std::unique_ptr<PictureReader> openTiffReader(ByteSource source) {
  return std::make_unique<TiffReader>(std::move(source), false);
}

std::optional<PictureHeader> peekTiffHeader(ByteSource source) {
  try {
    const TiffReader reader(std::move(source), true);
    return PictureHeader{reader.width(), reader.height(), reader.layout(), reader.heldBytes()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace unveil
