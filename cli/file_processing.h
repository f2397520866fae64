#pragma once

// One file's whole run, as a user of the window would do it by hand: load the
// file, type the options into the fields (or press the panel's finder for
// the points not given), press the inversion the asked number of times, save
// the displayed picture. Every file gets its own fields, swatches and
// picture slots, so files can run on separate threads.

#include <array>
#include <cstdint>
#include <string>

#include "plan.h"

namespace unveil {

// What a finished file shows in the window's panel. The points are the
// numbers the inversion read from the fields; transparency and colour are
// the output fields' texts (the colour as numbers).
struct PanelReading {
  std::array<std::int32_t, 3> white{};
  std::array<std::int32_t, 3> black{};
  std::string transparency;
  std::array<std::int32_t, 3> colour{};
};

struct FileOutcome {
  bool succeeded = false;
  // On failure: the text the window's error box would show.
  std::string failureText;
  // On success. For find, only the points.
  PanelReading reading;
};

// Never throws: every failure becomes the outcome's failure text.
FileOutcome processFile(const FileTask& task, const Settings& settings);

}  // namespace unveil
