#include "tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "printable_text.h"
#include "tiff_metadata.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

// Tiles of up to this many pixels a side are read whatever the picture's
// size: writers choose such tiles for any picture, also a small one.
constexpr std::uint32_t kLargestTileSide = 1024;
// Directories read at most to tell a file's pages from its previews: a
// photographer's file holds a few, and each is parsed whole.
constexpr tdir_t kMostDirectories = 256;

std::uint32_t roundedUpToSixteen(std::uint32_t value) {
  return static_cast<std::uint32_t>((std::uint64_t{value} + 15) / 16 * 16);
}

[[noreturn]] void refuse(const std::string& found) {
  throw TiffFailure("TIFF エラー: " + found +
                    "; unveil-cli reads grey and RGB TIFF pictures of 8 or 16 bits per sample, "
                    "with or without unassociated alpha");
}

// A file of several pages: its first alone would be inverted and written,
// and an in-place result would lose the others.
[[noreturn]] void refusePages(const std::string& found) {
  throw TiffFailure("TIFF エラー: the file holds " + found +
                    "; unveil-cli inverts single-page TIFF files only");
}

// Samples of one plane, `columns` of them a row, into every
// samplesPerPixel-th sample of `to`.
template <typename Sample>
void interleavePlane(const std::uint8_t* from, std::uint8_t* to, std::size_t columns,
                     std::size_t samplesPerPixel) {
  const auto* plane = reinterpret_cast<const Sample*>(from);
  auto* pixels = reinterpret_cast<Sample*>(to);
  for (std::size_t column = 0; column < columns; ++column)
    pixels[column * samplesPerPixel] = plane[column];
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
  // Reads the header as far as the picture's size and samples; with
  // headerOnly, the rest of opening (readPieces) will take neither the
  // metadata nor anything for the rows.
  TiffReader(ByteSource source, bool headerOnly)
      : path_(std::move(source.path)), file_(std::move(source.file)), headerOnly_(headerOnly) {
    stream_.memory = source.memory;
    stream_.file = file_.get();
    // A constructor that throws runs no destructor, so a file refused after
    // libtiff opened it is closed here.
    try {
      open();
    } catch (...) {
      if (tiff_ != nullptr) TIFFClose(tiff_);
      tiff_ = nullptr;
      throw;
    }
  }

  // Peeking, the header and readPieces without the limit's judgement
  // between them: nothing is allocated for the rows.
  friend std::optional<PictureHeader> unveil::peekTiffHeader(ByteSource source);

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
    return (inPieces() ? pieceBytes_ + bandBytes() : scanlineBytes_) + storedPieceBytes_ +
           kMetadataCopies * directoryValueBytes_;
  }

  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override {
    if (maximumRows < 1) throw std::invalid_argument("readRows needs room for at least one row");
    if (failure_) std::rethrow_exception(failure_);
    const std::int32_t rows = std::min(maximumRows, height_ - rowsRead_);
    const std::size_t stride = rowBytes();
    try {
      for (std::int32_t row = 0; row < rows; ++row) {
        std::uint8_t* out = destination + static_cast<std::size_t>(row) * stride;
        if (inPieces()) {
          readRowOfPieces(rowsRead_, out);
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
  void startDecoding() override { readPieces(); }

  // The values of a directory's entries stored outside it that libtiff
  // reads: as far as the file holds them, and no larger than it allocates
  // at once (it gives up on the others without holding them).
  std::uint64_t directoryValueBytes(const std::vector<StoredEntry>& storedEntries) const {
    const std::uint64_t fileBytes = TIFFGetSizeProc(tiff_)(TIFFClientdata(tiff_));
    std::uint64_t total = 0;
    for (const StoredEntry& entry : storedEntries) {
      if (entry.valueBytes > 4 && entry.valueBytes <= kLargestTiffAllocation &&
          entry.valueWithin(fileBytes))
        total += entry.valueBytes;
    }
    return total;
  }

  void open() {
    tiff_ = openTiff("rm", &stream_,
                     headerOnly_ ? kLargestTiffAllocationPeeked : kLargestTiffAllocation);
    if (tiff_ == nullptr) fail();
    requireOnePage();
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
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t photometric = 0;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric))
      refuse("the file gives no photometric interpretation");

    if (photometric == PHOTOMETRIC_YCBCR) {
      requireJpegYcbcr(compression, samplesPerPixel, planar);
      // libtiff's JPEG codec converts to R, G, B (upsampling what was
      // subsampled), so the rows are read as RGB.
      if (!TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) fail();
    } else if (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_RGB) {
      refuse("the file holds " + photometricName(photometric));
    }
    if (sampleFormat != SAMPLEFORMAT_UINT)
      refuse("the file holds " + sampleFormatName(sampleFormat));
    if (bits != 8 && bits != 16) refuse("the file holds " + std::to_string(bits) + "-bit samples");
    const int colourChannels = photometric == PHOTOMETRIC_MINISBLACK ? 1 : 3;
    const int extra = samplesPerPixel - colourChannels;
    if (extra < 0) {
      refuse("the file holds " + std::to_string(samplesPerPixel) + " samples per pixel for " +
             photometricName(photometric).substr(2));
    }
    if (extra > 1) refuse("the file holds " + std::to_string(extra) + " extra samples per pixel");
    if (extra == 1 && extraCount >= 1 && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA)
      refuse("the file holds associated (premultiplied) alpha");

    // A side past what width() holds is far past the picture limit too.
    constexpr std::uint32_t kWidestSide = std::numeric_limits<std::int32_t>::max();
    width_ = static_cast<std::int32_t>(std::min(width, kWidestSide));
    height_ = static_cast<std::int32_t>(std::min(height, kWidestSide));
    layout_ = BandLayout{colourChannels, extra == 1, bits, {}};
    // An extra sample the file does not name (or names unspecified) stays
    // so in a TIFF written from it.
    if (extra == 1 && (extraCount == 0 || extraTypes[0] == EXTRASAMPLE_UNSPECIFIED))
      layout_.extraSample = BandLayout::ExtraSample::Unspecified;
    planar_ = planar;
    samplesPerPixel_ = samplesPerPixel;
  }

  // The metadata and the pieces the rows are read from, and, unless
  // headerOnly, the buffers they are decoded into.
  void readPieces() {
    const bool headerOnly = headerOnly_;
    const auto width = static_cast<std::uint32_t>(width_);
    const auto height = static_cast<std::uint32_t>(height_);
    const std::uint16_t planar = planar_;
    const std::uint16_t samplesPerPixel = samplesPerPixel_;
    const std::vector<StoredEntry> storedEntries =
        storedEntriesInFile(tiff_, TIFFCurrentDirOffset(tiff_));
    directoryValueBytes_ = directoryValueBytes(storedEntries);
    // A header read for the batch's memory needs no metadata.
    if (!headerOnly) metadata_ = readTiffMetadata(tiff_, storedEntries);

    separatePlanes_ = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;
    tiled_ = TIFFIsTiled(tiff_) != 0;
    // libtiff refuses to allocate more at once when it reads the file.
    storedPieceBytes_ = std::min(largestStoredPiece(), kLargestTiffAllocation);
    if (tiled_) {
      TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &pieceWidth_);
      TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &pieceLength_);
      if (pieceWidth_ == 0 || pieceLength_ == 0)
        throw TiffFailure("TIFF エラー: the file gives no tile size");
      // A tile's buffer is the reader's to hold, so a tile may be no larger
      // than the picture (to a whole 16 pixels, as tiles are) or than
      // kLargestTileSide, whichever is larger; a file whose tiles are
      // larger (written only to make a reader allocate) is refused.
      if (pieceWidth_ > std::max(roundedUpToSixteen(width), kLargestTileSide) ||
          pieceLength_ > std::max(roundedUpToSixteen(height), kLargestTileSide)) {
        refuse("the file holds tiles of " + std::to_string(pieceWidth_) + " × " +
               std::to_string(pieceLength_) + " pixels, larger than its picture");
      }
      pieceBytes_ = static_cast<std::size_t>(TIFFTileSize64(tiff_));
    } else if (separatePlanes_) {
      // Each plane's strip is read whole: read a row at a time, the planes
      // taking turns, libtiff would decode each strip again from its top.
      std::uint32_t rowsPerStrip = height;
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      pieceWidth_ = width;
      pieceLength_ = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
      pieceBytes_ = static_cast<std::size_t>(TIFFStripSize64(tiff_));
    } else {
      scanlineBytes_ = static_cast<std::size_t>(TIFFScanlineSize64(tiff_));
      if (scanlineBytes_ < rowBytes())
        throw TiffFailure("TIFF エラー: the file's rows are shorter than its width");
      if (!headerOnly && scanlineBytes_ > rowBytes()) scanline_.resize(scanlineBytes_);
      return;
    }
    if (pieceBytes_ < pieceRowBytes() * pieceLength_)
      throw TiffFailure("TIFF エラー: the file's rows are shorter than its width");
    requirePieceRowWithinLimit();
    if (!headerOnly) piece_.resize(pieceBytes_);
  }

  // A piece is decoded whole, so a row of pieces (a tile or strip as large
  // as the picture, say) is held at once with the rows it fills: beyond
  // kLargestTiffPieceRow the file is refused before anything is allocated.
  void requirePieceRowWithinLimit() const {
    const std::uint64_t bytes = pieceBytes_ + bandBytes();
    if (bytes <= kLargestTiffPieceRow) return;
    const std::string pieces =
        tiled_ ? "tiles of " + std::to_string(pieceWidth_) + " × " + std::to_string(pieceLength_) +
                     " pixels"
               : "strips of " + std::to_string(pieceLength_) + " rows in separate planes";
    throw TiffFailure("TIFF エラー: the file holds " + pieces + ", a row of which takes " +
                      std::to_string(bytes >> 20) + " MiB to read, more than the limit of " +
                      std::to_string(kLargestTiffPieceRow >> 20) +
                      " MiB; write it in smaller tiles or strips");
  }

  // The bytes of the picture's rows that one row of pieces fills.
  std::uint64_t bandBytes() const {
    return std::uint64_t{rowBytes()} *
           std::min<std::uint64_t>(pieceLength_, static_cast<std::uint64_t>(height_));
  }

  // The largest piece as stored, which libtiff reads whole before decoding
  // it (a compressed strip read a row at a time too).
  std::uint64_t largestStoredPiece() const {
    // Many pieces are each a small part of the picture; their sizes are
    // not worth reading one by one.
    constexpr std::uint32_t kMostPiecesLookedAt = 1 << 16;
    std::uint64_t largest = 0;
    const std::uint32_t pieces = tiled_ ? TIFFNumberOfTiles(tiff_) : TIFFNumberOfStrips(tiff_);
    if (pieces > kMostPiecesLookedAt) return 0;
    for (std::uint32_t piece = 0; piece < pieces; ++piece)
      largest = std::max(largest, TIFFGetStrileByteCount(tiff_, piece));
    return largest;
  }

  // Refuses a file of several pages. A later directory holding a
  // reduced-resolution image (NewSubfileType bit 0) is a preview of the
  // page, not a page: it would show the veiled picture, so it is left out
  // of the result. Counting reads each directory once; libtiff stops a
  // chain that loops, and past kMostDirectories none is read.
  void requireOnePage() {
    // libtiff complains of a chain's damaged end, which the count leaves
    // out, and of a preview's tags: neither is why the page may fail later.
    const std::string reason = stream_.reason;
    const tdir_t directories = TIFFNumberOfDirectories(tiff_);
    stream_.reason = reason;
    if (stream_.readError != 0) fail();
    if (directories <= 1) return;
    if (directories > kMostDirectories)
      refusePages(std::to_string(directories) + " directories (pages or their previews)");
    std::int32_t pages = 1;
    for (tdir_t directory = 1; directory < directories; ++directory) {
      stream_.reason.clear();
      if (!TIFFReadDirectory(tiff_)) {
        if (stream_.readError != 0) fail();
        throw TiffFailure(
            "TIFF エラー: the file's directory " + std::to_string(directory + 1) +
            " cannot be read (" +
            (stream_.reason.empty() ? "it is damaged" : printableText(stream_.reason)) +
            "), and it may hold a further page, which would be lost");
      }
      std::uint32_t subfileType = 0;
      TIFFGetField(tiff_, TIFFTAG_SUBFILETYPE, &subfileType);
      if ((subfileType & FILETYPE_REDUCEDIMAGE) == 0) ++pages;
    }
    if (pages > 1) refusePages(std::to_string(pages) + " pages");
    stream_.reason = reason;
    if (!TIFFSetDirectory(tiff_, 0)) fail();
  }

  // What libtiff's JPEG codec gives as R, G, B; other YCbCr files are
  // refused, since libtiff would convert them only approximately.
  static void requireJpegYcbcr(std::uint16_t compression, std::uint16_t samplesPerPixel,
                               std::uint16_t planar) {
    if (compression == COMPRESSION_OJPEG)
      refuse("the file holds a YCbCr picture in old-style JPEG compression");
    if (compression != COMPRESSION_JPEG)
      refuse("the file holds a YCbCr picture that is not JPEG-compressed");
    if (samplesPerPixel != 3)
      refuse("the file holds " + std::to_string(samplesPerPixel) +
             " samples per pixel for a JPEG-compressed YCbCr picture");
    if (planar != PLANARCONFIG_CONTIG)
      refuse("the file holds a JPEG-compressed YCbCr picture in separate planes");
  }

  // Read in pieces (tiles, or the strips of separate planes) rather than
  // a row at a time.
  bool inPieces() const { return pieceLength_ != 0; }
  std::size_t sampleBytes() const { return static_cast<std::size_t>(layout_.bits / 8); }
  // The bytes of a row of one piece: every sample of a pixel, or one
  // plane's.
  std::size_t pieceRowBytes() const {
    return pieceWidth_ * (separatePlanes_ ? sampleBytes() : layout_.bytesPerPixel());
  }

  // A row of a file read in pieces, from the row of pieces holding it, read
  // whole when the row is its first.
  void readRowOfPieces(std::int32_t row, std::uint8_t* out) {
    const auto pieceLength = static_cast<std::int32_t>(pieceLength_);
    const std::int32_t top = row / pieceLength * pieceLength;
    const std::size_t stride = rowBytes();
    if (band_.empty() || top != bandTop_) {
      const std::int32_t bandRows = std::min(pieceLength, height_ - top);
      // The rows of the picture only, however far the pieces reach below it.
      band_.resize(stride * static_cast<std::size_t>(bandRows));
      const std::uint16_t planes =
          separatePlanes_ ? static_cast<std::uint16_t>(layout_.samplesPerPixel()) : 1;
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width_); x += pieceWidth_) {
        for (std::uint16_t plane = 0; plane < planes; ++plane) {
          readPiece(x, static_cast<std::uint32_t>(top), plane);
          placePiece(x, plane, bandRows);
        }
      }
      bandTop_ = top;
    }
    std::memcpy(out, band_.data() + static_cast<std::size_t>(row - top) * stride, stride);
  }

  // The tile at (x, top), or the strip from row top, of the plane.
  void readPiece(std::uint32_t x, std::uint32_t top, std::uint16_t plane) {
    const tmsize_t read =
        tiled_ ? TIFFReadTile(tiff_, piece_.data(), x, top, 0, plane)
               : TIFFReadEncodedStrip(tiff_, TIFFComputeStrip(tiff_, top, plane), piece_.data(),
                                      static_cast<tmsize_t>(piece_.size()));
    if (read < 0) fail();
  }

  // The piece read, which starts at column x, into the band's rows: whole
  // pixels copied, one plane's samples put in their place among the others.
  void placePiece(std::uint32_t x, std::uint16_t plane, std::int32_t bandRows) {
    const std::size_t stride = rowBytes();
    const std::size_t pixelBytes = layout_.bytesPerPixel();
    const std::size_t columns = std::min<std::size_t>(pieceWidth_, width_ - x);
    for (std::int32_t pieceRow = 0; pieceRow < bandRows; ++pieceRow) {
      const std::uint8_t* from = piece_.data() + pieceRow * pieceRowBytes();
      std::uint8_t* to = band_.data() + pieceRow * stride + x * pixelBytes;
      if (!separatePlanes_) {
        std::memcpy(to, from, columns * pixelBytes);
      } else if (layout_.bits == 16) {
        interleavePlane<std::uint16_t>(from, to + plane * sampleBytes(), columns,
                                       layout_.samplesPerPixel());
      } else {
        interleavePlane<std::uint8_t>(from, to + plane * sampleBytes(), columns,
                                      layout_.samplesPerPixel());
      }
    }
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
  bool separatePlanes_ = false;
  bool tiled_ = false;
  // The size of a piece; nothing for a file read a row at a time.
  std::uint32_t pieceWidth_ = 0;
  std::uint32_t pieceLength_ = 0;
  std::size_t pieceBytes_ = 0;
  std::size_t scanlineBytes_ = 0;
  // The largest piece as stored, which libtiff holds while it decodes it.
  std::uint64_t storedPieceBytes_ = 0;
  // The picture's tag values, which libtiff holds while the file is read
  // and the metadata copies in part on its way out (a Photoshop file's
  // layers can take hundreds of megabytes there).
  std::uint64_t directoryValueBytes_ = 0;
  // A stored row longer than the layout's; empty when the two agree.
  std::vector<std::uint8_t> scanline_;
  std::vector<std::uint8_t> piece_;
  // The current row of pieces, and its first row.
  std::vector<std::uint8_t> band_;
  std::int32_t bandTop_ = 0;
  std::int32_t rowsRead_ = 0;
  std::exception_ptr failure_;
  bool headerOnly_ = false;
  std::uint16_t planar_ = PLANARCONFIG_CONTIG;
  std::uint16_t samplesPerPixel_ = 1;
};

}  // namespace

std::unique_ptr<PictureReader> openTiffReader(ByteSource source) {
  return std::make_unique<TiffReader>(std::move(source), false);
}

std::optional<PictureHeader> peekTiffHeader(ByteSource source) {
  try {
    TiffReader reader(std::move(source), true);
    reader.readPieces();
    return PictureHeader{reader.width(), reader.height(), reader.layout(), reader.heldBytes()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace unveil
