#include "file_processing.h"

#include <new>
#include <optional>
#include <utility>

#include "channel_tables.h"
#include "extended.h"
#include "failure_text.h"
#include "output_guard.h"
#include "picture_file.h"
#include "picture_size.h"
#include "pixel_inversion.h"
#include "point_finder.h"
#include "streaming_inversion.h"

namespace unveil {
namespace {

RowTexts initialRow(const RowInitialTexts& texts) {
  return {texts[0], texts[1], texts[2]};
}

// The press's inputs from the options, parsed in the order a press reads
// the window's fields; a point not given is the one found.
PressInputs pressInputs(const Settings& settings, const std::optional<FoundPoints>& found) {
  const CurveTexts curveTexts{settings.gamma.value_or(initialRow(kInitialGamma)),
                              settings.maxLuminance.value_or(initialRow(kInitialMaxLuminance))};
  PressInputs inputs;
  // Options are typed with "." whatever the locale.
  inputs.curves = parseCurves(settings.curve, curveTexts, ".");
  inputs.white = settings.white ? parseIntegerRow(*settings.white) : found->white;
  inputs.black = settings.black ? parseIntegerRow(*settings.black) : found->black;
  return inputs;
}

// The presses on the whole picture, as the window makes them: each one maps
// the displayed picture into the work picture, which is then displayed.
void invertWhole(Picture& picture, const ChannelFormulas& formulas, int passes) {
  Picture work = picture;
  for (int press = 0; press < passes; ++press) {
    invertPixels(picture, work, formulas, PixelPath::Tables);
    std::swap(picture, work);
  }
}

// A JPEG file, and for the inversions a JPEG output, go band by band;
// anything else is read whole.
bool goesByBands(const FileTask& task, const Settings& settings) {
  return !startsAsPng(task.input) &&
         (!settings.inverting() || outputFormatFor(task.output) == OutputFormat::Jpeg);
}

PanelReading run(const FileTask& task, const Settings& settings) {
  const bool byBands = goesByBands(task, settings);
  std::optional<Picture> picture;
  std::optional<JpegRowDecoder> decoder;
  std::optional<FoundPoints> found;
  if (byBands) {
    if (settings.needsFinder()) found = measureJpegByBands(task.input, settings.clip);
    if (settings.inverting()) decoder.emplace(task.input);
  } else {
    picture = readPictureFile(task.input);
    if (settings.needsFinder()) found = findPoints(*picture, settings.clip);
  }

  PanelReading reading;
  if (!settings.inverting()) {
    reading.white = found->white;
    reading.black = found->black;
    return reading;
  }
  const PressInputs inputs = pressInputs(settings, found);
  NoDisplay noDisplay;
  const Estimate estimate = settings.inversion->estimate(inputs, noDisplay);
  reading = {inputs.white, inputs.black, estimate.transparency, estimate.colour};

  const ChannelTables tables = ChannelTables::build(*estimate.formulas);
  if (decoder && !tables.anyFails()) {
    PressMapping mapping(decoder->kind(), decoder->palette());
    for (int press = 0; press < settings.passes; ++press) mapping.thenPress(tables);
    invertJpegByBands(*decoder, mapping, task.output, settings.quality);
    return reading;
  }
  // Where some channel value's arithmetic fails, the failure a press raises
  // is that of the first failing pixel, which takes the whole picture.
  if (!picture) picture = readPictureFile(task.input);
  invertWhole(*picture, *estimate.formulas, settings.passes);
  writePictureFile(task.output, *outputFormatFor(task.output), *picture, settings.quality);
  return reading;
}

FileOutcome failed(const std::string& message) {
  FileOutcome outcome;
  outcome.failureText = errorBoxText(message);
  return outcome;
}

}  // namespace

std::uint64_t memoryNeeded(const FileTask& task, const Settings& settings) {
  const std::optional<PictureSize> size = pictureSizeOf(task.input);
  if (!size) return 0;
  if (goesByBands(task, settings)) return memoryByBands(*size);
  // The picture, the work picture of the presses, and the file's bytes read
  // or written, at most about a picture more.
  const auto pixels =
      static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height);
  return 3 * pixels * (size->components == 1 ? 1 : 3);
}

FileOutcome processFile(const FileTask& task, const Settings& settings) {
  // Each file starts from the arithmetic state the engine expects, also on a
  // worker thread and after another file's arithmetic failure.
  establishNumericEnvironment();
  try {
    FileOutcome outcome;
    if (settings.inverting() && settings.skipExisting && nameTaken(task.output)) {
      outcome.succeeded = outcome.skipped = true;
      return outcome;
    }
    if (settings.inverting() && !settings.inPlace && sameFile(task.input, task.output)) {
      outcome.failureText =
          "the output '" + task.output +
          "' is this input file, which is left as it is; give --in-place to replace it.";
      return outcome;
    }
    outcome.reading = run(task, settings);
    outcome.succeeded = true;
    return outcome;
  } catch (const Failure& failure) {
    return failed(failure.what());
  } catch (const std::bad_alloc&) {
    return failed(outOfMemoryMessage());
  } catch (const std::logic_error&) {
    return failed(internalErrorMessage());
  } catch (const std::exception& fault) {
    return failed(fault.what());
  }
}

}  // namespace unveil
