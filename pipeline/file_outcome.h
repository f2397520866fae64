#pragma once

// What a file's run gives back for its report: the points and estimate it
// used, what its output could not keep, and its failure.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "field_reading.h"

namespace unveil {

// A press of a recipe, as an inversion's report gives it: the inversion's
// name, its curve, the points it read and what it estimated.
struct PressReading {
  std::string inversion;
  CurveKind curve = CurveKind::Srgb;
  std::array<std::int32_t, 3> white{};
  std::array<std::int32_t, 3> black{};
  std::int64_t transparency = 0;
  std::array<std::int32_t, 3> colour{};
};

// What a finished file gives: the points the inversion used (found or
// given) and, for the inversions, the estimate as the window shows it.
struct PanelReading {
  std::array<std::int32_t, 3> white{};
  std::array<std::int32_t, 3> black{};
  // The transparency in %, rounded, before any limit.
  std::int64_t transparency = 0;
  std::array<std::int32_t, 3> colour{};
  // The picture's bits per channel, at which the points and the colour are.
  int bits = 8;
  // What the output could not keep, in words ("rounded to 8 bits for JPEG").
  std::vector<std::string> notes;
  // With --clip auto and points found: what they were found on ("pixels",
  // "8x8 block means"); else empty.
  std::string foundOn;
};

struct DroppedMetadata {
  std::string kind;  // a report name
  std::string why;
};

struct FileOutcome {
  bool succeeded = false;
  // Succeeded without doing anything: --skip-existing found the output.
  bool skipped = false;
  // On failure: the text the window's error box would show.
  std::string failureText;
  // On success. For find, only the points.
  PanelReading reading;
  // The inversions: the kinds of metadata the output carries, by their
  // report names ("exif", "icc", …, "density"), each once, in the input's
  // order.
  std::vector<std::string> keptMetadata;
  // What the output leaves out of the input's metadata, and why; each kind
  // once.
  std::vector<DroppedMetadata> droppedMetadata;
  // apply: each press of the recipe, in order.
  std::vector<PressReading> presses;
  // A doubt about the result that did not stop it, or empty.
  std::string warning;
};

// The warnings added to the outcome's, in the order they arise, as one text.
inline void warn(const std::vector<std::string>& warnings, FileOutcome& outcome) {
  for (const std::string& warning : warnings)
    outcome.warning += (outcome.warning.empty() ? "" : "; ") + warning;
}

}  // namespace unveil
