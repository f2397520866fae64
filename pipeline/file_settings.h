#pragma once

// What a file's run is asked to do besides its names, as unveil-cli's
// options say it: the inversion (or none, to find the points; or a recipe
// to apply) with the texts its options give, and where and how the result
// is written.

#include <memory>
#include <optional>
#include <string>

#include "area_measure.h"
#include "channel_histograms.h"
#include "field_reading.h"
#include "inversion.h"
#include "picture_format.h"
#include "recipe.h"

namespace unveil {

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
  // How deep a lossy input is read: with --depth 16 at its full depth (a
  // JPEG decoded from its coefficients to 16 bits), so that it is inverted
  // at 16 bits.
  ReadDepth readDepth = ReadDepth::Stored;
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

}  // namespace unveil
