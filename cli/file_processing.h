#pragma once

// One file's whole run as unveil-cli schedules it: the guards on its
// output, its share of the memory, and the pipeline's road for it
// (file_inversion.h, recipe_application.h), every failure made the
// outcome's text. Every file has its own state, so files can run on
// separate threads.

#include <cstdint>

#include "file_outcome.h"
#include "memory_budget.h"
#include "picture_input.h"
#include "plan.h"

namespace unveil {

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
