#pragma once

// One file's whole run: its white and black points found (unless typed),
// or measured on reference areas in the same pass, the estimate computed
// from the options' texts exactly as the window's press computes it from
// its fields, the presses applied, the result saved. Every file has its own
// state, so files can run on separate threads.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "memory_budget.h"
#include "picture_input.h"
#include "plan.h"

namespace unveil {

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
  // A doubt about the result that did not stop it, or empty.
  std::string warning;
};

// What the file's run will hold in memory at most, estimated from its
// header wherever its format keeps it: the input's bytes held in memory,
// and the bands and the codecs' buffers (none when the header cannot be
// read: the run then fails at once). A run whose presses fail for some
// channel value takes the whole picture after all, beyond this estimate.
std::uint64_t memoryNeeded(const PictureInput& input, const Settings& settings);

// Never throws: every failure becomes the outcome's failure text. An output
// that is the input file itself is refused unless settings.inPlace. With a
// memory budget, the run waits until what it needs fits (see
// memory_budget.h) once its input's header is read.
FileOutcome processFile(const FileTask& task, const Settings& settings,
                        MemoryBudget* memory = nullptr);

}  // namespace unveil
