#pragma once

// An inversion: one way of removing a uniform colour layer. A press first
// estimates the layer from its inputs (the curves and the white and black
// points), showing each part of the estimate as soon as it is known, then
// maps every pixel through the estimate's formulas (pixel_inversion.h).
//
// The inversions are listed in one table; a caller picks one from it, by
// the window's button or by unveil-cli's name, and never branches on which.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "field_reading.h"
#include "packed_color.h"
#include "pixel_inversion.h"
#include "window_panels.h"

namespace unveil {

// Where an estimate is shown as it becomes known. A failure ends the
// estimate where it occurs, so what was shown before stays.
class EstimateDisplay {
 public:
  virtual ~EstimateDisplay() = default;
  // The transparency in %, rounded, before any limit is applied.
  virtual void showTransparency(std::int64_t percent) = 0;
  virtual void showColour(int channel, std::int32_t value) = 0;
  virtual void showSwatch(PackedColor colour) = 0;
};

// Shows nothing, for callers that only want the values.
class NoDisplay final : public EstimateDisplay {
 public:
  void showTransparency(std::int64_t) override {}
  void showColour(int, std::int32_t) override {}
  void showSwatch(PackedColor) override {}
};

// A finished estimate: what was shown, and the pixel arithmetic.
struct Estimate {
  std::int64_t transparency = 0;
  std::array<std::int32_t, 3> colour{};
  std::unique_ptr<ChannelFormulas> formulas;
};

// An estimate of 100 % transparency or more finds no layer: the additive one
// is capped just below 100 and the multiplicative one never exceeds it, and
// either way a press leaves the picture (almost) as it was. Found points do
// this when a few pixels reach both ends of every channel.
inline bool removesNothing(std::int64_t transparencyPercent) {
  return transparencyPercent >= 100;
}

struct Inversion {
  // unveil-cli's name for it.
  std::string_view name;
  // The window panel that holds its points and shows its estimate.
  const InversionPanel* panel;
  Estimate (*estimate)(const PressInputs& inputs, EstimateDisplay& display);
};

// Every inversion.
std::span<const Inversion* const> inversions();

// The one of that name, or nullptr.
const Inversion* inversionNamed(std::string_view name);

}  // namespace unveil
