#pragma once

// What one run of unveil-cli is asked to do, as parsed from its command line:
// the inversion (or none, to find the points) with the texts its options
// give, and the files to process.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "area_measure.h"
#include "channel_histograms.h"
#include "field_reading.h"
#include "inversion.h"
#include "picture_format.h"
#include "recipe.h"

namespace unveil {

// The names of --curve.
struct CurveName {
  std::string_view name;
  CurveKind curve;
};
inline constexpr std::array<CurveName, 3> kCurveNames{{{"srgb", CurveKind::Srgb},
                                                       {"measured", CurveKind::Measured},
                                                       {"profile", CurveKind::Profile}}};

// The most presses --passes asks for: each press over a camera picture takes
// a noticeable time on the whole-picture road, and a typing slip such as
// 1000000 would run for days.
inline constexpr int kMaximumPasses = 1000;

// Everything a file's processing needs besides its names. The texts are
// parsed as the window parses its fields. A row not given is the window's
// initial one (gamma, maximum luminance) or is found in the picture (white
// and black points), unless a reference area gives the point.
struct Settings {
  // Null for find and apply.
  const Inversion* inversion = nullptr;
  // apply: the window's actions to repeat on each file.
  std::shared_ptr<const Recipe> recipe;
  CurveKind curve = CurveKind::Srgb;
  std::optional<RowTexts> white;
  std::optional<RowTexts> black;
  std::optional<RowTexts> gamma;
  std::optional<RowTexts> maxLuminance;
  // --white-area, --black-area: the point is the mean of the area's pixels
  // (area_measure.h), never given with the typed point. An area must lie
  // inside each picture, or that file fails.
  std::optional<PictureArea> whiteArea;
  std::optional<PictureArea> blackArea;
  int passes = 1;
  // Write none of the input's metadata (see picture_metadata.h).
  bool stripMetadata = false;
  // The share of each channel's brightest and darkest values that points
  // found in the picture leave out; with automaticClip (--clip auto), each
  // file's own rule instead (point_rule.h).
  ClipShare clip;
  bool automaticClip = false;
  // Of JPEG output.
  int quality = 100;
  // An output naming the input file (also through links) replaces it only
  // with inPlace; with skipExisting, no existing output is touched.
  bool inPlace = false;
  bool skipExisting = false;
  // Bits per channel of the output (--depth); by default the input's.
  std::optional<int> depth;
  // The outputs' format (--format); null: chosen by each output's name.
  const PictureFormat* outputFormat = nullptr;

  bool inverting() const { return inversion != nullptr; }
  bool applying() const { return recipe != nullptr; }
  // additive, multiplicative and apply write an output for each input.
  bool writesOutputs() const { return inverting() || applying(); }
  // Whether a point must be found in the picture by the --clip rule.
  bool needsFinder() const { return (!white && !whiteArea) || (!black && !blackArea); }
  // Whether the picture is read for its points before it is inverted.
  bool measuresPoints() const {
    return needsFinder() || whiteArea.has_value() || blackArea.has_value();
  }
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
  // Created with its parents before any file runs; empty without --out-dir.
  std::string outDir;
  // What the files in progress may take together, in bytes; 0 for the
  // usable memory.
  std::uint64_t memoryLimit = 0;
  // Doubts about the command line that stop nothing (a --quality that
  // lossless outputs cannot take), said once before the files run.
  std::vector<std::string> warnings;
};

}  // namespace unveil
