/*
 * Makes 16-bit rows from JPEG coefficients, one band at a time. For each band, decodeRows works
 * out which stored rows every component needs, decodes those blocks into strips, brings the
 * smaller components to full size and then converts the colours pixel by pixel. All strips must be
 * decoded before any upsampling, since luma's strip guides the others. The strips, full-size bands
 * and workspace are members reused from band to band, so one object can make only one band at a
 * time, though bands may be asked for in any order.
 */
#include "full_precision_decode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "guided_upsampling.h"

namespace unveil {
namespace {

// basis[x][u] = C(u)/2 · cos((2x + 1)uπ/16): one side of the separable
// inverse DCT, so that s = basis · F · basisᵀ.
std::array<std::array<double, 8>, 8> idctBasis() {
  std::array<std::array<double, 8>, 8> basis{};
  for (int x = 0; x < 8; ++x) {
    for (int u = 0; u < 8; ++u) {
      const double scale = u == 0 ? 1.0 / std::numbers::sqrt2 : 1.0;
      basis[x][u] = scale / 2.0 * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
    }
  }
  return basis;
}

// Computed once at start-up, since every block uses the same 64 factors.
const std::array<std::array<double, 8>, 8> kBasis = idctBasis();

double clampedCode(double value) {
  return std::clamp(value, 0.0, 255.0);
}

// 257 takes 255 to exactly 65535, and adding 0.5 before the cut to an integer rounds: 128 becomes
// 32896. Clamping first keeps the result within 16 bits.
std::uint16_t sixteenBits(double code) {
  return static_cast<std::uint16_t>(clampedCode(code) * 257.0 + 0.5);
}

bool fullSize(const CoefficientPlane& plane) {
  return plane.factorAcross == 1 && plane.factorDown == 1;
}

// Rows of blocks covering stored rows [first, end).
std::pair<std::int32_t, std::int32_t> blockRowsOf(std::int32_t first, std::int32_t end) {
  // Rounds outwards to whole blocks: rows [10, 20) give block rows [1, 3), which hold rows 8 to
  // 23.
  return {first / 8, (end + 7) / 8};
}

}  // namespace

void inverseDctBlock(const std::int16_t* coefficients, const std::array<double, 64>& quantisers,
                     double* out, std::size_t stride) {
  // Along each row of frequencies first (across), skipping rows that are
  // all zero, as most of a photograph's high frequencies are.
  double across[8][8];
  // Rows of `across` that are skipped stay uninitialised, so the second pass must consult this
  // before it reads them.
  bool rowUsed[8];
  for (int v = 0; v < 8; ++v) {
    const std::int16_t* row = coefficients + 8 * v;
    rowUsed[v] = std::any_of(row, row + 8, [](std::int16_t c) { return c != 0; });
    if (!rowUsed[v]) continue;
    double dequantised[8];
    for (int u = 0; u < 8; ++u) dequantised[u] = row[u] * quantisers[std::size_t(8 * v + u)];
    for (int x = 0; x < 8; ++x) {
      double sum = 0.0;
      for (int u = 0; u < 8; ++u) sum += kBasis[std::size_t(x)][std::size_t(u)] * dequantised[u];
      across[v][x] = sum;
    }
  }
  // Then down each column. A block with only its first coefficient, 5 with quantiser 16, gives 80
  // / 8 = 10 everywhere, so all 64 samples become 138.
  for (int y = 0; y < 8; ++y) {
    double* target = out + std::size_t(y) * stride;
    for (int x = 0; x < 8; ++x) {
      double sum = 0.0;
      for (int v = 0; v < 8; ++v)
        if (rowUsed[v]) sum += kBasis[std::size_t(y)][std::size_t(v)] * across[v][x];
      target[x] = clampedCode(sum + 128.0);
    }
  }
}

// Members are initialised in the order the class declares them, so planes_ is filled before
// strips_ and fullSize_ take their sizes from it. The parameter has been moved from by then and
// must not be used for that.
FullPrecisionPicture::FullPrecisionPicture(std::int32_t width, std::int32_t height,
                                           JpegColourModel model,
                                           std::vector<CoefficientPlane> planes)
    : width_(width),
      height_(height),
      model_(model),
      planes_(std::move(planes)),
      strips_(planes_.size()),
      fullSize_(planes_.size()) {}

void FullPrecisionPicture::decodePlaneRows(std::size_t index, std::int32_t first,
                                           std::int32_t end) {
  const CoefficientPlane& plane = planes_[index];
  const auto [firstBlockRow, endBlockRow] = blockRowsOf(first, end);
  PlaneStrip& strip = strips_[index];
  // Whole blocks are written, so a row can hold samples beyond plane.width, and the last block row
  // can reach beyond plane.height. Rows of the strip are addressed by their number in the plane.
  const std::int32_t stride = plane.widthInBlocks * 8;
  strip.reset(plane.width, plane.height, stride, firstBlockRow * 8,
              (endBlockRow - firstBlockRow) * 8);
  for (std::int32_t blockRow = firstBlockRow; blockRow < endBlockRow; ++blockRow) {
    const std::int16_t* blocks = plane.blockRows[std::size_t(blockRow)];
    double* rows = strip.row(blockRow * 8);
    for (std::int32_t block = 0; block < plane.widthInBlocks; ++block)
      inverseDctBlock(blocks + std::size_t(block) * 64, plane.quantisers,
                      rows + std::size_t(block) * 8, std::size_t(stride));
  }
}

void FullPrecisionPicture::decodeRows(std::int32_t firstRow, std::int32_t count,
                                      std::uint16_t* out) {
  const std::int32_t endRow = firstRow + count;
  // Luma guides the other components where the file has it at full size.
  const bool lumaGuides =
      (model_ == JpegColourModel::YCbCr || model_ == JpegColourModel::Ycck) && fullSize(planes_[0]);
  // Each component's stored rows; luma's also those the guided components'
  // rows cover.
  std::vector<StoredRows> needed(planes_.size());
  // Starts as the band itself and only grows. For band [128, 256) of a picture 1000 rows high with
  // chroma at half height, chroma needs stored rows [61, 131), which is block rows [7, 17), so
  // luma widens to [112, 272).
  StoredRows luma{firstRow, endRow};
  for (std::size_t index = 0; index < planes_.size(); ++index) {
    const CoefficientPlane& plane = planes_[index];
    if (fullSize(plane)) {
      needed[index] = {firstRow, endRow};
      continue;
    }
    needed[index] = storedRowsForBand(firstRow, endRow, plane.height, plane.factorDown);
    if (lumaGuides && index != 3) {
      // The guided filter runs over every row decoded, whole blocks.
      const auto [firstBlockRow, endBlockRow] = blockRowsOf(needed[index].first, needed[index].end);
      luma.first = std::min(luma.first, firstBlockRow * 8 * plane.factorDown);
      luma.end = std::max(luma.end, std::min(endBlockRow * 8 * plane.factorDown, height_));
    }
  }
  // Only now have all components had their say; the loop gave luma just the band's own rows.
  if (lumaGuides) needed[0] = luma;
  for (std::size_t index = 0; index < planes_.size(); ++index)
    decodePlaneRows(index, needed[index].first, needed[index].end);

  // Each component's rows of the band at full size.
  std::vector<const double*> rowsOf(planes_.size());
  std::vector<std::size_t> strideOf(planes_.size());
  for (std::size_t index = 0; index < planes_.size(); ++index) {
    const CoefficientPlane& plane = planes_[index];
    if (fullSize(plane)) {
      // A full-size component is read straight from its strip, so its stride includes the padding
      // of the last block, unlike the upsampled bands below.
      rowsOf[index] = strips_[index].row(firstRow);
      strideOf[index] = std::size_t(strips_[index].stride);
      continue;
    }
    std::vector<double>& band = fullSize_[index];
    band.resize(std::size_t(width_) * std::size_t(count));
    // The fourth component is K, which does not follow luma and so is upsampled without a guide.
    const bool guided = lumaGuides && index != 3;
    upsampleBand({plane.factorAcross, plane.factorDown, &strips_[index]},
                 guided ? &strips_[0] : nullptr, width_, height_, firstRow, endRow, band.data(),
                 workspace_);
    rowsOf[index] = band.data();
    strideOf[index] = std::size_t(width_);
  }

  const int channels = colourChannels();
  for (std::int32_t row = 0; row < count; ++row) {
    const auto sample = [&](std::size_t index, std::int32_t x) {
      return rowsOf[index][std::size_t(row) * strideOf[index] + std::size_t(x)];
    };
    std::uint16_t* target = out + std::size_t(row) * std::size_t(width_) * std::size_t(channels);
    for (std::int32_t x = 0; x < width_; ++x) {
      if (model_ == JpegColourModel::Grey) {
        target[x] = sixteenBits(sample(0, x));
        continue;
      }
      // These names hold the samples as stored at first: Y, Cb, Cr or C, M, Y, depending on the
      // model. Only Rgb needs no further step.
      double red = sample(0, x);
      double green = sample(1, x);
      double blue = sample(2, x);
      if (model_ == JpegColourModel::YCbCr || model_ == JpegColourModel::Ycck) {
        const double y = red;
        const double cb = green - 128.0;
        const double cr = blue - 128.0;
        // Clamped before the inversion and the multiplication by K, so that both work on 0 to 255:
        // Y = 200 with Cr = 200 would otherwise give about 301.
        red = clampedCode(y + 1.402 * cr);
        green = clampedCode(y - 0.344136 * cb - 0.714136 * cr);
        blue = clampedCode(y + 1.772 * cb);
      }
      if (model_ == JpegColourModel::Ycck) {
        red = 255.0 - red;
        green = 255.0 - green;
        blue = 255.0 - blue;
      }
      if (model_ == JpegColourModel::Cmyk || model_ == JpegColourModel::Ycck) {
        // A stored K of 255 leaves the colour as it is and 0 makes it black. C = 200 with K = 51
        // gives 200 × 0.2 = 40, written as 10280.
        const double key = sample(3, x) / 255.0;
        red *= key;
        green *= key;
        blue *= key;
      }
      target[3 * x] = sixteenBits(red);
      target[3 * x + 1] = sixteenBits(green);
      target[3 * x + 2] = sixteenBits(blue);
    }
  }
}

// An estimate made from sizes alone, before any plane exists; the coefficients are not in it. For
// width 1000, 128 rows and 4:2:0, luma counts 196288 samples and each chroma component 672896,
// together 12336640 bytes. The sums are in 64 bits because such products soon outgrow 32.
std::uint64_t FullPrecisionPicture::bandBytes(std::int32_t width, std::int32_t rows,
                                              std::span<const SamplingFactors> components) {
  // Per component: its decoded strip (the band's rows, the filters' reach
  // and a block each way); a smaller one also the guided filter's ten
  // planes at its size and its band at full size. Doubles throughout.
  int largestAcross = 1;
  int largestDown = 1;
  for (const SamplingFactors& factors : components) {
    largestAcross = std::max(largestAcross, factors.across);
    largestDown = std::max(largestDown, factors.down);
  }
  const std::uint64_t paddedWidth = std::uint64_t(width) + 8 * std::uint64_t(largestAcross);
  std::uint64_t samples = 0;
  for (const SamplingFactors& factors : components) {
    const std::uint64_t storedWidth = paddedWidth / std::uint64_t(factors.across) + 8;
    const std::uint64_t storedRows = std::uint64_t(rows) / std::uint64_t(factors.down) + 24;
    samples += storedWidth * storedRows;
    // Luma's strip also covers the rows its guided components cover.
    if (factors.across == 1 && factors.down == 1)
      samples += paddedWidth * (std::uint64_t(largestDown) * 8 + 24);
    // Each smaller component is charged for the guided filter's planes, even where no luma guides
    // it.
    if (factors.across != 1 || factors.down != 1)
      samples += 11 * storedWidth * storedRows + std::uint64_t(width) * std::uint64_t(rows);
  }
  return samples * sizeof(double);
}

}  // namespace unveil
