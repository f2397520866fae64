#pragma once

// One or more presses as a lookup on samples (picture/sample_rows.h) at the
// depth the tables were built for, 8 or 16 bits: the counterpart of
// PressMapping for pictures read as samples. Colour samples map through the
// tables; a grey sample g maps as the pixel (g, g, g) whose three results
// are written as the grey nearest their mean, as writing them into a grey
// palette of every grey does; an alpha sample is left as it is.
//
// Like PressMapping it stands for the pixel loop only while no value's
// computation fails; firstFailure finds the failure the pixel loop would
// raise on samples held whole.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "channel_tables.h"

namespace unveil {

class SampleMapping {
 public:
  // No press yet. colourChannels is 1 (grey) or 3; samplesPerPixel adds
  // the alpha sample, if any.
  SampleMapping(std::int32_t channelMaximum, int colourChannels, std::size_t samplesPerPixel);

  // Follows the mapping with one more press, whose tables must be of the
  // mapping's channel maximum. False, leaving the mapping as it was, when
  // any value of the tables fails.
  bool thenPress(const ChannelTables& tables);

  // The colour samples of `pixels` pixels mapped in place.
  void mapSamples(std::uint16_t* samples, std::size_t pixels) const;

 private:
  int colourChannels_;
  std::size_t samplesPerPixel_;
  // Per colour channel; grey uses the first.
  std::vector<std::vector<std::uint16_t>> lookup_;
};

// One press on width × height pixels of samples held whole, in the pixel
// loop's order: the failure of the first pixel in column-by-column order
// whose values fail, if any, else every pixel mapped through the tables (as
// SampleMapping does for one press). Null when it mapped them all.
std::exception_ptr pressSamplesWhole(std::uint16_t* samples, std::int32_t width,
                                     std::int32_t height, int colourChannels,
                                     std::size_t samplesPerPixel, const ChannelTables& tables);

}  // namespace unveil
