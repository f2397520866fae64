#pragma once

// A JPEG decoded from its quantised coefficients in floating point, held at
// 16 bits: what the file stores, without the 8-bit rounding of every plane
// that libjpeg's own decoder makes before colour conversion. Removing a veil
// multiplies every error in the picture, so what decoding rounds away comes
// back enlarged.
//
// For each component: every coefficient times its quantiser; the
// orthonormal 8 × 8 inverse DCT with JPEG's scaling,
//
//   s(x, y) = ¼ Σu Σv C(u) C(v) F(u, v) cos((2x + 1)uπ/16) cos((2y + 1)vπ/16),
//   C(0) = 1/√2, C(k) = 1 otherwise,
//
// in double, separably; + 128; clamped to 0 … 255 and kept unrounded. A
// component stored smaller than the picture comes to full size guided by
// luma where there is luma (guided_upsampling.h), else by the fancy weights.
// Colour is then converted with the JFIF matrix
//
//   R = Y + 1.402 (Cr − 128)
//   G = Y − 0.344136 (Cb − 128) − 0.714136 (Cr − 128)
//   B = Y + 1.772 (Cb − 128),
//
// clamped to 0 … 255; four components give R = C × K / 255 and so on from
// the samples as stored (YCCK first becomes C, M, Y = 255 − R, G, B), as the
// 8-bit decode does. Each result is v × 257 rounded to 16 bits.
//
// The coefficients of the whole picture are held (libjpeg's, two bytes each);
// the rows are made a band at a time, each band decoding the blocks it needs
// and the few rows around it that the filters read.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "guided_upsampling.h"
#include "plane_strip.h"

namespace unveil {

// Rows the decode makes at a time: enough that the rows its filters read
// around each band are a small share.
inline constexpr std::int32_t kFullPrecisionBandRows = 128;

// How a file's components make its colours.
enum class JpegColourModel { Grey, YCbCr, Rgb, Cmyk, Ycck };

// One component's coefficients.
struct CoefficientPlane {
  // Full-size samples per stored sample, across and down (2, 2 for the
  // chroma of 4:2:0).
  std::int32_t factorAcross = 1;
  std::int32_t factorDown = 1;
  // The stored plane's size in samples.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t widthInBlocks = 0;
  // Each coefficient's quantiser, in natural (row by row) order.
  std::array<double, 64> quantisers{};
  // The first block of each row of blocks (at least ceil(height / 8) rows):
  // widthInBlocks blocks of 64 coefficients in natural order.
  std::vector<const std::int16_t*> blockRows;
};

// The inverse DCT of one block's quantised coefficients (natural order) into
// 8 rows of 8 samples, `stride` apart: + 128, clamped to 0 … 255.
void inverseDctBlock(const std::int16_t* coefficients, const std::array<double, 64>& quantisers,
                     double* out, std::size_t stride);

// Full-size samples per stored sample of one component, across and down.
struct SamplingFactors {
  int across = 1;
  int down = 1;
};

class FullPrecisionPicture {
 public:
  // The planes in the file's component order: 1 for Grey, 3 for YCbCr and
  // Rgb, 4 for Cmyk and Ycck. They outlive the picture.
  FullPrecisionPicture(std::int32_t width, std::int32_t height, JpegColourModel model,
                       std::vector<CoefficientPlane> planes);

  // 1 (grey) or 3 (R, G, B).
  int colourChannels() const { return model_ == JpegColourModel::Grey ? 1 : 3; }

  // Rows [firstRow, firstRow + count), colourChannels() 16-bit samples a
  // pixel, one row after another.
  void decodeRows(std::int32_t firstRow, std::int32_t count, std::uint16_t* out);

  // What decodeRows holds while it makes a band of `rows` rows of a picture
  // `width` wide with these components (the largest factors are the
  // picture's).
  static std::uint64_t bandBytes(std::int32_t width, std::int32_t rows,
                                 std::span<const SamplingFactors> components);

 private:
  // The decoded rows [first, end) of plane `index`, whole blocks.
  void decodePlaneRows(std::size_t index, std::int32_t first, std::int32_t end);

  std::int32_t width_;
  std::int32_t height_;
  JpegColourModel model_;
  std::vector<CoefficientPlane> planes_;
  std::vector<PlaneStrip> strips_;
  // Each component's band at full size, width_ samples a row.
  std::vector<std::vector<double>> fullSize_;
  UpsamplingWorkspace workspace_;
};

}  // namespace unveil
