#include "tiff_writer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "tiff_exif.h"
#include "tiff_format.h"
#include "tiff_metadata.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

// Strips of about this many bytes: large enough for LZW to work well,
// small enough to stay a few rows of a camera picture.
constexpr std::size_t kStripBytes = 256 * 1024;

// LZW after horizontal differencing for 8-bit samples: on photographs as
// small as Deflate's fastest level makes them, and faster. 16-bit samples
// are stored as they are: their low bits are the camera's noise, which
// LZW makes larger rather than smaller. Both are what EXIF allows a TIFF
// (Deflate is not), so validators of camera files accept the result.
std::uint16_t compressionFor(const BandLayout& layout) {
  return layout.bits == 8 ? COMPRESSION_LZW : COMPRESSION_NONE;
}

class TiffWriter final : public PictureWriter {
 public:
  TiffWriter(ByteSink& destination, std::int32_t width, std::int32_t height,
             const BandLayout& layout, const PictureMetadata& metadata)
      : width_(width), height_(height), layout_(layout) {
    if (width < 1 || height < 1) throw std::invalid_argument("a TIFF picture has at least 1 × 1");
    if ((layout.bits != 8 && layout.bits != 16) || !layout.palette.empty())
      throw std::invalid_argument("a TIFF writer takes grey or R, G, B samples of 8 or 16 bits");
    if (!destination.seekable()) throw std::invalid_argument("a TIFF writer goes back in its file");
    stream_.sink = &destination;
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

  ~TiffWriter() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  void writeRows(const std::uint8_t* rows, std::int32_t count) override {
    if (failure_) std::rethrow_exception(failure_);
    if (count < 0 || count > height_ - rowsWritten_)
      throw std::invalid_argument("more rows than the picture has left");
    try {
      for (std::int32_t row = 0; row < count; ++row) {
        // libtiff's differencing works on the row in place, so it gets a copy.
        std::memcpy(scanline_.data(), rows + static_cast<std::size_t>(row) * scanline_.size(),
                    scanline_.size());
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
      if (stream_.sinkFailure) fail();
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
  }

 private:
  // Opens libtiff's handle and sets the header's tags.
  void openWithHeader(const PictureMetadata& metadata) {
    const BandLayout& layout = layout_;
    // The EXIF's directories go right after the header, before the
    // picture, whose directory libtiff writes when the last row is in; the
    // file takes the EXIF's byte order, which its maker note may depend on.
    const MetadataItem* exif = metadata.find(MetadataKind::Exif);
    const bool hasExif = exif != nullptr && !exif->bytes.empty() && !tiffFormat().whyLeftOut(*exif);
    const std::optional<ExifBlock> block = hasExif ? exifBlockFor(exif->bytes) : std::nullopt;
    tiff_ = openTiff(block && block->bigEndian ? "wb" : "wl", &stream_);
    if (tiff_ == nullptr) fail();
    if (block) {
      constexpr std::size_t kHeaderBytes = 8;
      stream_.sink->seek(kHeaderBytes);
      stream_.sink->write(std::span(block->stream).subspan(kHeaderBytes));
      if (block->exifDirectory != 0 &&
          !TIFFSetField(tiff_, TIFFTAG_EXIFIFD, std::uint64_t{block->exifDirectory}))
        fail();
      if (block->gpsDirectory != 0 &&
          !TIFFSetField(tiff_, TIFFTAG_GPSIFD, std::uint64_t{block->gpsDirectory}))
        fail();
    }
    if (hasExif && !setPictureTagsOfExif(tiff_, exif->bytes)) fail();
    const std::size_t rowBytes = layout.rowBytes(width_);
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
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, compressionFor(layout)) &&
        (compressionFor(layout) == COMPRESSION_NONE ||
         TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)) &&
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (set && layout.alpha) {
      std::uint16_t extra = layout.extraSample == BandLayout::ExtraSample::Unspecified
                                ? EXTRASAMPLE_UNSPECIFIED
                                : EXTRASAMPLE_UNASSALPHA;
      set = TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!set || !setTiffMetadata(tiff_, metadata)) fail();
    scanline_.resize(rowBytes);
  }

  // Throws for what libtiff met: the sink's own failure before libtiff's
  // reason.
  [[noreturn]] void fail() const {
    if (stream_.sinkFailure) std::rethrow_exception(stream_.sinkFailure);
    throw tiffFailureFrom(stream_);
  }

  TiffStream stream_;
  std::int32_t width_;
  std::int32_t height_;
  BandLayout layout_;
  TIFF* tiff_ = nullptr;
  std::vector<std::uint8_t> scanline_;
  std::int32_t rowsWritten_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

std::unique_ptr<PictureWriter> openTiffWriter(ByteSink& destination, std::int32_t width,
                                              std::int32_t height, const BandLayout& layout,
                                              const PictureMetadata& metadata) {
  return std::make_unique<TiffWriter>(destination, width, height, layout, metadata);
}

}  // namespace unveil
