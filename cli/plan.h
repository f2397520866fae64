#pragma once

// What one run of unveil-cli is asked to do, as parsed from its command line:
// the inversion (or none, to find the points) with the texts its options
// give, and the files to process.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field_reading.h"
#include "inversion.h"

namespace unveil {

// The names of --curve.
struct CurveName {
  std::string_view name;
  CurveKind curve;
};
inline constexpr std::array<CurveName, 2> kCurveNames{
    {{"srgb", CurveKind::Srgb}, {"measured", CurveKind::Measured}}};

// Everything a file's processing needs besides its names. The texts are
// parsed as the window parses its fields. A row not given is the window's
// initial one (gamma, maximum luminance) or is found in the picture (white
// and black points).
struct Settings {
  // Null for find.
  const Inversion* inversion = nullptr;
  CurveKind curve = CurveKind::Srgb;
  std::optional<RowTexts> white;
  std::optional<RowTexts> black;
  std::optional<RowTexts> gamma;
  std::optional<RowTexts> maxLuminance;
  int passes = 1;
  // Bits per channel of the output (--depth); by default the input's.
  std::optional<int> depth;

  bool inverting() const { return inversion != nullptr; }
  // Whether the points must be found in the picture.
  bool needsFinder() const { return !white || !black; }
};

// One input and, for the inversions, the file its result goes to.
struct FileTask {
  std::string input;
  std::string output;
};

struct Plan {
  Settings settings;
  std::vector<FileTask> files;
  bool json = false;
  unsigned jobs = 1;
};

}  // namespace unveil
