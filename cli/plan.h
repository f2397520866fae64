#pragma once

// What one run of unveil-cli is asked to do, as parsed from its command line:
// the inversion (or none, to find the points) with the texts its options
// give, and the files to process.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "field_reading.h"
#include "file_settings.h"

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
