/*
 * Takes one file from the checks on its names to an outcome, by way of either a recipe or an
 * inversion. The name checks come before the input is opened, and the memory reservation after it,
 * because the estimate needs the header. Failures travel as exceptions and become text in one
 * place.
 */
#include "file_processing.h"

#include <optional>

#include "extended.h"
#include "failure_text.h"
#include "file_inversion.h"
#include "file_io.h"
#include "file_picture.h"
#include "output_guard.h"
#include "printable_text.h"
#include "recipe_application.h"

namespace unveil {
namespace {

FileOutcome skippedOutcome() {
  FileOutcome outcome;
  // Both flags are set, so succeeded alone does not tell a skip from a finished run.
  outcome.succeeded = outcome.skipped = true;
  return outcome;
}

}  // namespace

std::uint64_t memoryNeeded(const PictureInput& input, const Settings& settings) {
  const std::optional<PictureHeader> header = input.header(settings.readDepth);
  return input.heldBytes() + (header ? memoryByBands(*header, settings.depth.value_or(8)) : 0);
}

FileOutcome processFile(const FileTask& task, const Settings& settings, MemoryBudget* memory) {
  // Each file starts from the arithmetic state the engine expects, also on a
  // worker thread and after another file's arithmetic failure.
  establishNumericEnvironment();
  try {
    if (settings.writesOutputs() && settings.skipExisting && nameTaken(task.output))
      return skippedOutcome();
    FileOutcome outcome;
    if (settings.writesOutputs() && !settings.inPlace && sameFile(task.input, task.output)) {
      outcome.failureText =
          "the output '" + printableText(task.output) +
          "' is this input file, which is left as it is; give --in-place to replace it.";
      return outcome;
    }
    const PictureInput input(task.input);
    // Declared outside the if so that it lasts until the try block is left, by return or by
    // exception.
    std::optional<MemoryBudget::Reservation> reservation;
    if (memory != nullptr) reservation.emplace(*memory, memoryNeeded(input, settings));
    if (settings.applying()) {
      applyRecipe(task, settings, input, outcome);
    } else {
      invertFile(task, settings, input, outcome);
    }
    outcome.succeeded = true;
    return outcome;
  } catch (const NameTaken&) {
    // A name found taken during the run ends as the same skip as the early check.
    return skippedOutcome();
  } catch (...) {
    // A fresh outcome, so nothing a failed run had already filled in is reported.
    FileOutcome outcome;
    outcome.failureText = failureText(std::current_exception());
    return outcome;
  }
}

}  // namespace unveil
