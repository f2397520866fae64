/*
 * Writes test pages through libtiff and makes the ramp samples to fill them with. A page goes
 * through three stages: its tags are set, its pixels are cut into tiles or rows and handed to
 * libtiff as bytes, and its directory is written. Samples are held interleaved in the page
 * whatever the file's arrangement, so planes and tiles are picked out only while writing. A
 * refusal by libtiff at any stage becomes an exception, and the open file is closed on the way
 * out.
 */
#include "tiff_fixtures.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace unveil::testing {
namespace {

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// libtiff reports failure through return values, so each call's result passes through here; `what`
// names the step in the exception's text.
void require(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string("the test's TIFF writer failed: ") + what);
}

// The bytes libtiff takes of the samples of columns left … left + columns
// − 1 of rows top … top + rows − 1, every sample of a pixel or, for one
// plane, its samples only. Past the picture's edges a tile repeats the
// edge's pixels, as writers do so that JPEG's blocks hold no false edge.
std::vector<std::uint8_t> bytesOf(const TiffPage& page, std::uint32_t left, std::uint32_t top,
                                  std::uint32_t columns, std::uint32_t rows, int plane) {
  const std::size_t samplesPerPixel = page.layout.samplesPerPixel();
  const std::size_t sampleBytes = static_cast<std::size_t>(page.layout.bits / 8);
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t y = top; y < top + rows; ++y) {
    for (std::uint32_t x = left; x < left + columns; ++x) {
      for (std::size_t sample = 0; sample < samplesPerPixel; ++sample) {
        // A plane of -1 keeps every sample; with plane 1 of an R, G, B page only the G samples are
        // left, one to a pixel.
        if (plane >= 0 && sample != static_cast<std::size_t>(plane)) continue;
        // In a page 20 pixels wide with tiles of 16, the second tile covers columns 16 to 31, and
        // columns 20 to 31 all read column 19.
        const std::size_t column = std::min(x, page.width - 1);
        const std::size_t row = std::min(y, page.height - 1);
        const std::uint16_t value =
            page.samples[(row * page.width + column) * samplesPerPixel + sample];
        std::uint8_t pair[2];
        // Two-byte samples go out in the machine's own byte order, which libtiff expects in
        // memory. One-byte samples keep only the low eight bits, so a value above 255 would be
        // cut.
        if (sampleBytes == 2) {
          std::memcpy(pair, &value, 2);
        } else {
          pair[0] = static_cast<std::uint8_t>(value);
        }
        bytes.insert(bytes.end(), pair, pair + sampleBytes);
      }
    }
  }
  return bytes;
}

void writePage(TIFF* tiff, const TiffPage& page) {
  const BandLayout& layout = page.layout;
  const auto samplesPerPixel = static_cast<std::uint16_t>(layout.samplesPerPixel());
  const bool separate = page.planar == PLANARCONFIG_SEPARATE;
  bool set = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width) &&
             TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height) &&
             TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits) &&
             TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) &&
             TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, page.planar) &&
             TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, page.subfileType);
  // The compression has to be set before the JPEG quality and colour mode: libtiff knows those two
  // tags only once the JPEG codec is chosen.
  if (page.ycbcrJpeg) {
    // libtiff's JPEG codec takes R, G, B and stores YCbCr.
    set = set && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) &&
          TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG) &&
          TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2) &&
          TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90) &&
          TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  } else {
    set = set &&
          TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                       layout.grey() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
          TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
  }
  if (layout.alpha) set = set && TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &page.extraSample);
  require(set, "a tag");
  // Separate planes take one pass over the picture for each sample; interleaved data takes a
  // single pass, as plane 0.
  const int planes = separate ? samplesPerPixel : 1;
  if (page.tileSide != 0) {
    require(TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.tileSide) &&
                TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.tileSide),
            "the tile size");
    for (int plane = 0; plane < planes; ++plane) {
      for (std::uint32_t y = 0; y < page.height; y += page.tileSide) {
        for (std::uint32_t x = 0; x < page.width; x += page.tileSide) {
          // Tiles at the right and bottom are as large as the others, since TIFFWriteTile reads a
          // whole tile from the buffer.
          std::vector<std::uint8_t> tile =
              bytesOf(page, x, y, page.tileSide, page.tileSide, separate ? plane : -1);
          require(TIFFWriteTile(tiff, tile.data(), x, y, 0, static_cast<std::uint16_t>(plane)) >= 0,
                  "a tile");
        }
      }
    }
  } else {
    require(TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip), "the strips");
    for (int plane = 0; plane < planes; ++plane) {
      // Rows go in from top to bottom within a plane, because compressed strips can only be
      // written in sequence. libtiff groups them: 12 rows at 5 to a strip make strips of 5, 5 and
      // 2.
      for (std::uint32_t y = 0; y < page.height; ++y) {
        std::vector<std::uint8_t> row = bytesOf(page, 0, y, page.width, 1, separate ? plane : -1);
        require(TIFFWriteScanline(tiff, row.data(), y, static_cast<std::uint16_t>(plane)) >= 0,
                "a row");
      }
    }
  }
  // Ends this page and leaves the handle with a fresh directory, so the next page sets its tags
  // anew.
  require(TIFFWriteDirectory(tiff) != 0, "a directory");
}

}  // namespace

// The file is closed when this returns, so a test can open it straight away.
void writeTiffPages(const std::string& path, const std::vector<TiffPage>& pages) {
  const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), "w"));
  require(tiff != nullptr, "the file");
  for (const TiffPage& page : pages) writePage(tiff.get(), page);
}

// Fields not set here keep their defaults, so the page is uncompressed, interleaved and in strips
// until the caller changes it; the samples need no reordering for tiles or planes.
TiffPage rampPage(std::uint32_t width, std::uint32_t height, const BandLayout& layout) {
  TiffPage page;
  page.width = width;
  page.height = height;
  page.layout = layout;
  const std::size_t samplesPerPixel = layout.samplesPerPixel();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (std::size_t channel = 0; channel < samplesPerPixel; ++channel) {
        // With a maximum of 255, pixel (0, 0) starts at 0, its right neighbour at 1031 % 256 = 7
        // and the pixel below at 7937 % 256 = 1, so a swapped row and column show. The remainder
        // by maximum + 1 lets the maximum itself occur.
        const std::uint32_t value =
            x * 1031 + y * 7937 + static_cast<std::uint32_t>(channel) * 20011;
        page.samples.push_back(static_cast<std::uint16_t>(value % (layout.maximum() + 1u)));
      }
    }
  }
  return page;
}

}  // namespace unveil::testing
