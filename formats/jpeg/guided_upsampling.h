#pragma once

// Chroma brought to the picture's size guided by luma. A JPEG stores its
// chroma at a fraction of the picture's size (4:2:0 at half each way);
// interpolating it alone (libjpeg's "fancy" upsampling: each output sample
// ¾ of the nearer stored sample and ¼ of the farther, each way) smears
// colour across every edge that luma keeps sharp. Within a small window
// chroma is close to a linear function of luma, so the guided filter fits
// that function at chroma's size and applies it to full-size luma:
//
//   Yd      = the mean of the luma samples each chroma sample covers
//             (2 × 2 for 4:2:0)
//   B       = the 3 × 3 box mean, reflecting at the plane's borders
//             (the sample beyond the edge is the edge's own)
//   a       = (B(Yd·C) − B(Yd)·B(C)) / (B(Yd²) − B(Yd)² + ε)
//   b       = B(C) − a·B(Yd)
//   a′, b′  = B(a), B(b), brought to full size by the fancy weights
//   C(x, y) = a′·Y(x, y) + b′
//
// with ε = 4 in squared code units: in a flat window the fit falls back to
// the window's mean of C; across an edge of luma, chroma follows it. On the
// quality benchmark's photographs it beat the fancy upsampling on every
// photograph and layer, by most at edges.
//
// The fancy weights generalise to any whole factor as linear interpolation
// between the stored samples' centres (stored sample i sits at full-size
// position (i + ½)·factor − ½), clamped at the borders; for a factor of 2
// they are the (¾, ¼) weights, for 1 the samples themselves.

#include <cstdint>
#include <vector>

#include "plane_strip.h"

namespace unveil {

inline constexpr double kGuidedUpsamplingEpsilon = 4.0;

// Where one full-size position takes its stored samples from: the two
// nearest stored samples' indexes and the weight of the second.
struct UpsamplingTap {
  std::int32_t first = 0;
  std::int32_t second = 0;
  double weight = 0.0;
};

// The taps of every full-size position 0 … fullSize − 1 along one side of
// a plane of storedSize samples, `factor` full-size samples each.
std::vector<UpsamplingTap> upsamplingTaps(std::int32_t fullSize, std::int32_t storedSize,
                                          std::int32_t factor);

// The stored rows a band of full-size rows [firstRow, endRow) takes its
// taps from, and the rows around them the guided filter's two box means
// read: [first, end) within the plane.
struct StoredRows {
  std::int32_t first = 0;
  std::int32_t end = 0;
};
StoredRows storedRowsForBand(std::int32_t firstRow, std::int32_t endRow, std::int32_t storedHeight,
                             std::int32_t factor);

// One component at its stored size brought to full size.
struct ChromaPlane {
  // Full-size samples per stored sample, across and down.
  std::int32_t factorAcross = 1;
  std::int32_t factorDown = 1;
  // Stored rows storedRowsForBand gave for the band, at least.
  const PlaneStrip* stored = nullptr;
};

// The guided filter's planes at the stored size, kept from band to band so
// that a band takes no fresh memory.
class UpsamplingWorkspace {
 public:
  // Buffer `index`, at least `size` samples.
  double* buffer(std::size_t index, std::size_t size);

 private:
  std::vector<std::vector<double>> buffers_;
};

// Fills rows [firstRow, endRow) of the full-size component, `width` samples
// each, into out (width apart). With a guide (full-size luma holding the
// band's rows and the rows every stored row held covers, within the
// picture), by the guided filter; without, by the fancy weights alone. The
// picture is width × height.
void upsampleBand(const ChromaPlane& chroma, const PlaneStrip* guide, std::int32_t width,
                  std::int32_t height, std::int32_t firstRow, std::int32_t endRow, double* out,
                  UpsamplingWorkspace& workspace);

}  // namespace unveil
