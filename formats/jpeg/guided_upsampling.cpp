#include "guided_upsampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace unveil {
namespace {

// The sample beyond an edge is the edge's own (… b a | a b …).
std::int32_t reflected(std::int32_t index, std::int32_t size) {
  if (index < 0) return -index - 1;
  if (index >= size) return 2 * size - index - 1;
  return index;
}

// Rows [firstRow, firstRow + count) of a plane at the stored size, `width`
// samples each, in one of the workspace's buffers.
struct Rows {
  std::int32_t width = 0;
  std::int32_t planeHeight = 0;
  std::int32_t firstRow = 0;
  std::int32_t count = 0;
  double* samples = nullptr;

  std::size_t size() const { return std::size_t(width) * std::size_t(count); }
  double* row(std::int32_t index) { return samples + std::size_t(index) * std::size_t(width); }
  const double* row(std::int32_t index) const {
    return samples + std::size_t(index) * std::size_t(width);
  }
  // The held row a box mean reads for plane row `planeRow`: reflected at
  // the plane's borders; rows past the strip's inner edges are never
  // needed, so they read its edge.
  std::int32_t heldIndex(std::int32_t planeRow) const {
    return std::clamp(reflected(planeRow, planeHeight), firstRow, firstRow + count - 1) - firstRow;
  }
};

// out = B(in), the 3 × 3 box mean, by way of `across`; out may be in.
void boxMean(const Rows& in, Rows& across, Rows& out) {
  const std::int32_t width = in.width;
  for (std::int32_t index = 0; index < in.count; ++index) {
    const double* source = in.row(index);
    double* target = across.row(index);
    target[0] = source[reflected(-1, width)] + source[0] + source[reflected(1, width)];
    for (std::int32_t x = 1; x + 1 < width; ++x)
      target[x] = source[x - 1] + source[x] + source[x + 1];
    if (width > 1)
      target[width - 1] = source[width - 2] + source[width - 1] + source[reflected(width, width)];
  }
  for (std::int32_t index = 0; index < in.count; ++index) {
    const std::int32_t planeRow = in.firstRow + index;
    const double* above = across.row(in.heldIndex(planeRow - 1));
    const double* middle = across.row(index);
    const double* below = across.row(in.heldIndex(planeRow + 1));
    double* target = out.row(index);
    for (std::int32_t x = 0; x < width; ++x)
      target[x] = (above[x] + middle[x] + below[x]) * (1.0 / 9.0);
  }
}

UpsamplingTap tapAt(std::int32_t position, std::int32_t storedSize, std::int32_t factor) {
  const double centre = (position + 0.5) / factor - 0.5;
  const double first = std::floor(centre);
  UpsamplingTap tap;
  tap.first = std::clamp(static_cast<std::int32_t>(first), 0, storedSize - 1);
  tap.second = std::clamp(static_cast<std::int32_t>(first) + 1, 0, storedSize - 1);
  tap.weight = centre - first;
  return tap;
}

// The guided filter's planes, each a buffer of the workspace.
enum Plane : std::size_t {
  kLuma,
  kColour,
  kLumaSquared,
  kProduct,
  kAcross,
  kMeanLuma,
  kMeanColour,
  kSlope,
  kOffset,
  kPlanes
};

// a′ and b′ of the guided filter over the stored strip, in the workspace's
// kSlope and kOffset rows.
void guidedFit(const PlaneStrip& chroma, std::int32_t factorAcross, std::int32_t factorDown,
               const PlaneStrip& guide, std::int32_t width, std::int32_t height,
               UpsamplingWorkspace& workspace, std::array<Rows, kPlanes>& planes) {
  const std::int32_t storedWidth = chroma.planeWidth;
  for (std::size_t plane = 0; plane < kPlanes; ++plane) {
    planes[plane] = Rows{storedWidth, chroma.planeHeight, chroma.firstRow, chroma.rows, nullptr};
    planes[plane].samples = workspace.buffer(plane, planes[plane].size());
  }
  Rows& luma = planes[kLuma];
  Rows& colour = planes[kColour];
  Rows& lumaSquared = planes[kLumaSquared];
  Rows& product = planes[kProduct];
  const double cell = 1.0 / (factorAcross * factorDown);
  for (std::int32_t index = 0; index < chroma.rows; ++index) {
    const std::int32_t storedRow = chroma.firstRow + index;
    const double* stored = chroma.row(storedRow);
    for (std::int32_t x = 0; x < storedWidth; ++x) {
      // Yd: the mean of the luma samples the chroma sample covers, those
      // past the picture's edge read as the edge's own.
      double sum = 0.0;
      for (std::int32_t dy = 0; dy < factorDown; ++dy) {
        const double* lumaRow = guide.row(std::min(storedRow * factorDown + dy, height - 1));
        for (std::int32_t dx = 0; dx < factorAcross; ++dx)
          sum += lumaRow[std::min(x * factorAcross + dx, width - 1)];
      }
      const double mean = sum * cell;
      luma.row(index)[x] = mean;
      colour.row(index)[x] = stored[x];
      lumaSquared.row(index)[x] = mean * mean;
      product.row(index)[x] = mean * stored[x];
    }
  }
  Rows& across = planes[kAcross];
  boxMean(luma, across, planes[kMeanLuma]);
  boxMean(colour, across, planes[kMeanColour]);
  boxMean(lumaSquared, across, lumaSquared);
  boxMean(product, across, product);
  Rows& slope = planes[kSlope];
  Rows& offset = planes[kOffset];
  const double* meanLuma = planes[kMeanLuma].samples;
  const double* meanColour = planes[kMeanColour].samples;
  for (std::size_t i = 0; i < slope.size(); ++i) {
    const double my = meanLuma[i];
    const double mc = meanColour[i];
    // a = cov(Yd, C) / (var(Yd) + ε), b = B(C) − a·B(Yd)
    const double a = (product.samples[i] - my * mc) /
                     (lumaSquared.samples[i] - my * my + kGuidedUpsamplingEpsilon);
    slope.samples[i] = a;
    offset.samples[i] = mc - a * my;
  }
  boxMean(slope, across, slope);
  boxMean(offset, across, offset);
}

}  // namespace

std::vector<UpsamplingTap> upsamplingTaps(std::int32_t fullSize, std::int32_t storedSize,
                                          std::int32_t factor) {
  std::vector<UpsamplingTap> taps(static_cast<std::size_t>(std::max(fullSize, 0)));
  for (std::int32_t position = 0; position < fullSize; ++position)
    taps[std::size_t(position)] = tapAt(position, storedSize, factor);
  return taps;
}

StoredRows storedRowsForBand(std::int32_t firstRow, std::int32_t endRow, std::int32_t storedHeight,
                             std::int32_t factor) {
  // Two rows each way: a′ at a row reads a at the rows beside it, and a
  // reads the box means of the rows beside those.
  constexpr std::int32_t kFilterReach = 2;
  const std::int32_t first = tapAt(firstRow, storedHeight, factor).first;
  const std::int32_t last = tapAt(endRow - 1, storedHeight, factor).second;
  return {std::max(first - kFilterReach, 0), std::min(last + 1 + kFilterReach, storedHeight)};
}

double* UpsamplingWorkspace::buffer(std::size_t index, std::size_t size) {
  if (buffers_.size() <= index) buffers_.resize(index + 1);
  buffers_[index].resize(size);
  return buffers_[index].data();
}

void upsampleBand(const ChromaPlane& chroma, const PlaneStrip* guide, std::int32_t width,
                  std::int32_t height, std::int32_t firstRow, std::int32_t endRow, double* out,
                  UpsamplingWorkspace& workspace) {
  const PlaneStrip& stored = *chroma.stored;
  const std::vector<UpsamplingTap> across =
      upsamplingTaps(width, stored.planeWidth, chroma.factorAcross);
  std::array<Rows, kPlanes> planes;
  if (guide != nullptr) {
    guidedFit(stored, chroma.factorAcross, chroma.factorDown, *guide, width, height, workspace,
              planes);
  }
  // Each row down first, at the stored width, then across.
  const std::int32_t storedWidth = stored.planeWidth;
  double* slopeRow = workspace.buffer(kPlanes, std::size_t(storedWidth));
  double* offsetRow = workspace.buffer(kPlanes + 1, std::size_t(storedWidth));
  const auto blendDown = [&](const double* upper, const double* lower, double weight,
                             double* target) {
    for (std::int32_t x = 0; x < storedWidth; ++x)
      target[x] = upper[x] + weight * (lower[x] - upper[x]);
  };
  for (std::int32_t y = firstRow; y < endRow; ++y) {
    const UpsamplingTap down = tapAt(y, stored.planeHeight, chroma.factorDown);
    double* target = out + std::size_t(y - firstRow) * std::size_t(width);
    if (guide == nullptr) {
      blendDown(stored.row(down.first), stored.row(down.second), down.weight, offsetRow);
      for (std::int32_t x = 0; x < width; ++x) {
        const UpsamplingTap& tap = across[std::size_t(x)];
        target[x] =
            offsetRow[tap.first] + tap.weight * (offsetRow[tap.second] - offsetRow[tap.first]);
      }
      continue;
    }
    const std::int32_t upper = down.first - stored.firstRow;
    const std::int32_t lower = down.second - stored.firstRow;
    blendDown(planes[kSlope].row(upper), planes[kSlope].row(lower), down.weight, slopeRow);
    blendDown(planes[kOffset].row(upper), planes[kOffset].row(lower), down.weight, offsetRow);
    const double* luma = guide->row(y);
    for (std::int32_t x = 0; x < width; ++x) {
      const UpsamplingTap& tap = across[std::size_t(x)];
      // C = a′·Y + b′
      const double slope =
          slopeRow[tap.first] + tap.weight * (slopeRow[tap.second] - slopeRow[tap.first]);
      const double offset =
          offsetRow[tap.first] + tap.weight * (offsetRow[tap.second] - offsetRow[tap.first]);
      target[x] = slope * luma[x] + offset;
    }
  }
}

}  // namespace unveil
