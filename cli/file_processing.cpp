#include "file_processing.h"

#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "channel_tables.h"
#include "extended.h"
#include "failure_text.h"
#include "format_registry.h"
#include "picture_files.h"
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
PressInputs pressInputs(const Settings& settings, const std::optional<ChannelExtremes>& found) {
  const CurveTexts curveTexts{settings.gamma.value_or(initialRow(kInitialGamma)),
                              settings.maxLuminance.value_or(initialRow(kInitialMaxLuminance))};
  PressInputs inputs;
  // Options are typed with "." whatever the locale.
  inputs.curves = parseCurves(settings.curve, curveTexts, ".");
  inputs.white = settings.white ? parseIntegerRow(*settings.white) : found->white();
  inputs.black = settings.black ? parseIntegerRow(*settings.black) : found->black();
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

PanelReading run(const FileTask& task, const Settings& settings) {
  const PictureFormat& inputFormat = formatOfFile(task.input);
  std::optional<ChannelExtremes> found;
  if (settings.needsFinder()) found = measureByBands(*inputFormat.openReader(task.input));
  PanelReading reading;
  if (!settings.inverting()) {
    reading.white = found->white();
    reading.black = found->black();
    return reading;
  }
  // The header is read before the options, as the window loads a file
  // before its fields are read.
  const std::unique_ptr<PictureReader> reader = inputFormat.openReader(task.input);
  const PressInputs inputs = pressInputs(settings, found);
  NoDisplay noDisplay;
  const Estimate estimate = settings.inversion->estimate(inputs, noDisplay);
  reading = {inputs.white, inputs.black, estimate.transparency, estimate.colour};

  const PictureFormat& outputFormat = *formatForOutputName(task.output);
  const ChannelTables tables = ChannelTables::build(*estimate.formulas);
  if (!tables.anyFails()) {
    PressMapping mapping(reader->kind(), reader->palette());
    for (int press = 0; press < settings.passes; ++press) mapping.thenPress(tables);
    invertByBands(*reader, mapping, outputFormat, task.output);
    return reading;
  }
  // Where some channel value's arithmetic fails, the failure a press raises
  // is that of the first failing pixel, which takes the whole picture.
  Picture picture = readPictureFile(task.input);
  invertWhole(picture, *estimate.formulas, settings.passes);
  writePictureFile(task.output, outputFormat, picture);
  return reading;
}

FileOutcome failed(const std::string& message) {
  FileOutcome outcome;
  outcome.failureText = errorBoxText(message);
  return outcome;
}

}  // namespace

FileOutcome processFile(const FileTask& task, const Settings& settings) {
  // Each file starts from the arithmetic state the engine expects, also on a
  // worker thread and after another file's arithmetic failure.
  establishNumericEnvironment();
  try {
    FileOutcome outcome;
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
