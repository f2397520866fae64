#pragma once

// An embedded ICC colour profile (a MetadataItem of kind IccProfile), read
// with Little CMS: whether it describes sRGB, and its tone curves.
//
// A profile is taken as sRGB when it is an RGB profile whose colorants are
// within 0.002 of sRGB's (D50, as profiles store them) and whose three tone
// curves are within 0.001 of the sRGB curve at every channel value, or a
// grey profile whose curve is; so the many sRGB profiles in circulation
// (parametric, or tables of 1024 or 4096 entries) all count.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "failure.h"

namespace unveil {

// A profile that cannot give what is asked of it, with the text the user
// sees.
class ColourProfileFailure : public Failure {
 public:
  using Failure::Failure;
};

// "画像にカラープロファイルがありません。…": for a picture without one.
ColourProfileFailure noColourProfileFailure();

// False also for a profile Little CMS cannot read.
bool isSrgbProfile(std::span<const std::uint8_t> profile);

// The red, green and blue tone curves (rTRC, gTRC, bTRC, or the grey kTRC
// for all three), each evaluated at steps + 1 evenly spaced points of
// 0 … 1: sample i is the linear light of the relative value i ÷ steps, with
// maximum luminance 1. Throws ColourProfileFailure for a profile that
// cannot be read, one without these curves (a profile of lookup tables, or
// of another colour space) and one whose curve is not rising.
std::array<std::vector<double>, 3> sampleToneCurves(std::span<const std::uint8_t> profile,
                                                    int steps);

}  // namespace unveil
