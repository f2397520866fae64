#include "file_processing.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "band_mapping.h"
#include "channel_tables.h"
#include "extended.h"
#include "extended_xmp.h"
#include "failure.h"
#include "failure_text.h"
#include "file_inversion.h"
#include "file_io.h"
#include "output_guard.h"
#include "output_names.h"
#include "picture_input.h"
#include "plain_window.h"
#include "point_finder.h"
#include "profile_doubts.h"

namespace unveil {
namespace {

RowTexts initialRow(const RowInitialTexts& texts) {
  return {texts[0], texts[1], texts[2]};
}

// The press's inputs from the options, parsed in the order a press reads
// the window's fields (the profile's curves in place of the curve fields);
// a point not typed is the one measured (found, or its area's mean), as
// exactly as if its integers had been typed.
PressInputs pressInputs(const Settings& settings, const std::optional<FoundPoints>& found,
                        const PictureMetadata& metadata, int colourChannels) {
  const CurveTexts curveTexts{settings.gamma.value_or(initialRow(kInitialGamma)),
                              settings.maxLuminance.value_or(initialRow(kInitialMaxLuminance))};
  PressInputs inputs;
  // Options are typed with "." whatever the locale.
  inputs.curves = settings.curve == CurveKind::Profile
                      ? profileCurves(metadata, colourChannels)
                      : parseCurves(settings.curve, curveTexts, ".");
  inputs.white = settings.white ? parseIntegerRow(*settings.white) : found->white;
  inputs.black = settings.black ? parseIntegerRow(*settings.black) : found->black;
  return inputs;
}

// The report names of what the output format keeps of the metadata, and
// of what it leaves out with the format's reason.
void reportMetadata(const PictureMetadata& metadata, const PictureFormat& format,
                    FileOutcome& outcome) {
  std::vector<std::string>& kept = outcome.keptMetadata;
  std::vector<DroppedMetadata>& dropped = outcome.droppedMetadata;
  for (const MetadataItem& item : metadata.items) {
    const std::string name(metadataKindName(item.kind));
    const auto named = [&](const DroppedMetadata& each) { return each.kind == name; };
    std::optional<std::string> why = format.whyLeftOut(item);
    // A profile left unread travels only as a JPEG's segments.
    if (item.bytes.empty() && item.jpegSegments.empty()) why = "it cannot be read";
    if (why) {
      if (std::none_of(dropped.begin(), dropped.end(), named)) dropped.push_back({name, *why});
      continue;
    }
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) kept.push_back(name);
  }
  if (metadata.density) kept.emplace_back("density");
  for (const PartLeftOut& part : metadata.leftOut)
    dropped.push_back({std::string(metadataKindName(part.kind)),
                       "the input's " + part.what + " could not be read"});
}

// The warnings, in the order they arise, as one text.
void warn(const std::vector<std::string>& warnings, FileOutcome& outcome) {
  for (const std::string& warning : warnings)
    outcome.warning += (outcome.warning.empty() ? "" : "; ") + warning;
}

// The output's layout for the input's (a palette's indexes written as their
// greys), and a note for what it cannot keep.
BandLayout outputLayout(const BandLayout& input, const Settings& settings,
                        const PictureFormat& format, std::vector<std::string>& notes) {
  BandLayout output = withoutPalette(input);
  output.bits = settings.depth.value_or(input.bits);
  if (output.bits > format.deepestBits()) {
    notes.push_back("rounded to " + std::to_string(format.deepestBits()) + " bits for " +
                    std::string(format.name()));
    output.bits = format.deepestBits();
  }
  if (input.alpha && !format.storesAlpha()) {
    notes.push_back("alpha dropped for " + std::string(format.name()));
    output.alpha = false;
  }
  return output;
}

// With --skip-existing, an output that another run creates while this one
// writes is kept too.
ExistingFile existingOutput(const Settings& settings) {
  return settings.skipExisting ? ExistingFile::Keep : ExistingFile::Replace;
}

std::unique_ptr<PictureFormat> outputFormatOf(const FileTask& task, const Settings& settings) {
  return formatOfOutput(task.output, settings.outputFormat)->atQuality(settings.quality);
}

// The press's estimate, with the points it used and what it shows recorded in
// the reading.
Estimate estimateInto(const Settings& settings, const PressInputs& inputs, PanelReading& reading) {
  NoDisplay noDisplay;
  Estimate estimate = settings.inversion->estimate(inputs, noDisplay);
  reading.white = inputs.white;
  reading.black = inputs.black;
  reading.transparency = estimate.transparency;
  reading.colour = estimate.colour;
  return estimate;
}

// "--white-area 10,10,500,5 does not lie inside the picture (400 × 300
// pixels)": an area reaching past the picture would average other pixels
// than the card it was placed on, so the file fails rather than guess.
void requireInside(const std::optional<PictureArea>& area, const std::string& option,
                   const PictureReader& reader) {
  if (!area || area->inside(reader.width(), reader.height())) return;
  throw Failure(option + " " + std::to_string(area->x) + "," + std::to_string(area->y) + "," +
                std::to_string(area->width) + "," + std::to_string(area->height) +
                " does not lie inside the picture (" + std::to_string(reader.width()) + " × " +
                std::to_string(reader.height()) + " pixels)");
}

// "--white 300,0,0 does not fit the picture: 300 is above 255, the largest
// value at its 8 bits per channel": a typed point beyond the picture's
// samples would estimate a layer no pixel could show.
void requireWithinDepth(const std::optional<RowTexts>& texts,
                        const std::array<std::int32_t, 3>& values, const std::string& option,
                        const BandLayout& layout) {
  if (!texts) return;
  for (const std::int32_t value : values) {
    if (value <= layout.maximum()) continue;
    throw Failure(option + " " + (*texts)[0] + "," + (*texts)[1] + "," + (*texts)[2] +
                  " does not fit the picture: " + std::to_string(value) + " is above " +
                  std::to_string(layout.maximum()) + ", the largest value at its " +
                  std::to_string(layout.bits) + " bits per channel");
  }
}

// The points measured in one pass over the file: a point with an area is
// the area's mean, one with neither an area nor a typed value is found by
// the --clip rule.
FoundPoints measurePoints(const Settings& settings, PictureReader& reader, PanelReading& reading) {
  requireInside(settings.whiteArea, "--white-area", reader);
  requireInside(settings.blackArea, "--black-area", reader);
  std::optional<PointRule> rule;
  if (settings.needsFinder()) {
    rule = settings.automaticClip ? automaticPointRule(reader) : PointRule{settings.clip};
    if (settings.automaticClip) reading.foundOn = measuredFrom(*rule);
  }
  return measureByBands(reader, rule, {settings.whiteArea, settings.blackArea});
}

// The output's metadata: the input's made true of the result, its XMP
// whole where the format holds no extended part, or none; a profile the
// format cannot hold is dropped, with a note.
PictureMetadata outputMetadata(const PictureReader& reader, const PictureFormat& format,
                               const Settings& settings, std::vector<std::string>& notes) {
  if (settings.stripMetadata) return {};
  PictureMetadata metadata = metadataForResult(reader.metadata(), reader.width(), reader.height());
  if (!format.writes(MetadataKind::ExtendedXmp))
    metadata = withExtendedXmpJoined(std::move(metadata));
  const std::string dropped =
      dropProfileNotHeld(metadata, format, withoutPalette(reader.layout()).colourChannels);
  if (!dropped.empty()) notes.push_back(dropped);
  return metadata;
}

// One file, at its own depth: the points found (unless given), the
// estimate, and the presses written band by band, or over the whole picture
// where some channel value's arithmetic fails, because the failure a press
// raises is that of the first failing pixel.
void run(const FileTask& task, const Settings& settings, const PictureInput& input,
         FileOutcome& outcome) {
  std::unique_ptr<PictureReader> reader = input.openReader();
  const BandLayout layout = reader->layout();
  PanelReading& reading = outcome.reading;
  reading.bits = layout.bits;
  std::optional<FoundPoints> found;
  if (settings.measuresPoints()) found = measurePoints(settings, *reader, reading);
  if (!settings.inverting()) {
    reading.white = found->white;
    reading.black = found->black;
    return;
  }
  // The header is read before the options, as the window loads a file
  // before its fields are read; measured points took a pass of their own.
  // The measuring reader goes first: two readers of a file in tiles would
  // hold two rows of tiles, beyond what the file reserved.
  if (settings.measuresPoints()) {
    reader.reset();
    reader = input.openReader();
  }
  PressInputs inputs = pressInputs(settings, found, reader->metadata(), layout.colourChannels);
  requireWithinDepth(settings.white, inputs.white, "--white", layout);
  requireWithinDepth(settings.black, inputs.black, "--black", layout);
  for (ToneCurve& curve : inputs.curves) curve = curve.atChannelMaximum(layout.maximum());
  const Estimate estimate = estimateInto(settings, inputs, reading);
  warn(profileWarnings(settings, reader->metadata(), layout.colourChannels), outcome);

  const std::unique_ptr<PictureFormat> outputFormat = outputFormatOf(task, settings);
  const OutputFile output{
      outputFormat.get(), task.output, outputLayout(layout, settings, *outputFormat, reading.notes),
      outputMetadata(*reader, *outputFormat, settings, reading.notes), existingOutput(settings)};
  const ChannelTables tables = ChannelTables::build(*estimate.formulas, layout.maximum());
  BandMapping mapping(layout);
  bool everyValueMaps = true;
  for (int press = 0; press < settings.passes && everyValueMaps; ++press)
    everyValueMaps = mapping.thenPress(tables);
  if (everyValueMaps) {
    invertByBands(*reader, mapping, output);
  } else {
    invertWhole(*reader, tables, settings.passes, output);
  }
  reportMetadata(output.metadata, *outputFormat, outcome);
}

// apply: the picture held whole at 8 bits, as the window holds it, through
// the recipe's steps as the window ran them, and written as the window saves
// (at quality 100 by default, the metadata made true of the result).
void runRecipe(const FileTask& task, const Settings& settings, const PictureInput& input,
               FileOutcome& outcome) {
  const std::unique_ptr<PictureReader> reader = input.openReader();
  const std::unique_ptr<PictureFormat> format = outputFormatOf(task, settings);
  // apply's report has no notes: what PNG cannot hold is dropped all the
  // same, and said as a warning.
  std::vector<std::string> notes;
  const PictureMetadata metadata = outputMetadata(*reader, *format, settings, notes);
  warn(notes, outcome);
  PictureSlots pictures(readWholePicture(*reader));
  PlainTextFields fields;
  PlainSwatches swatches;
  ActionContext context{fields, swatches, pictures};
  replay(*settings.recipe, context);

  const Picture& result = pictures.picture(Slot::Image1);
  const OutputFile output{format.get(), task.output, withoutPalette(result.layout()), metadata,
                          existingOutput(settings)};
  std::int32_t written = 0;
  writeBands(output, result.width(), result.height(), result.layout(),
             [&](std::uint8_t* rows, std::int32_t maximumRows) {
               const std::int32_t count = std::min(maximumRows, result.height() - written);
               std::copy_n(
                   result.row(written),
                   result.layout().rowBytes(result.width()) * static_cast<std::size_t>(count),
                   rows);
               written += count;
               return count;
             });
  reportMetadata(output.metadata, *format, outcome);
}

FileOutcome skippedOutcome() {
  FileOutcome outcome;
  outcome.succeeded = outcome.skipped = true;
  return outcome;
}

}  // namespace

std::uint64_t memoryNeeded(const PictureInput& input, const Settings& settings) {
  const std::optional<PictureHeader> header = input.header();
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
          "the output '" + task.output +
          "' is this input file, which is left as it is; give --in-place to replace it.";
      return outcome;
    }
    const PictureInput input(task.input);
    std::optional<MemoryBudget::Reservation> reservation;
    if (memory != nullptr) reservation.emplace(*memory, memoryNeeded(input, settings));
    if (settings.applying()) {
      runRecipe(task, settings, input, outcome);
    } else {
      run(task, settings, input, outcome);
    }
    outcome.succeeded = true;
    return outcome;
  } catch (const NameTaken&) {
    return skippedOutcome();
  } catch (...) {
    FileOutcome outcome;
    outcome.failureText = failureText(std::current_exception());
    return outcome;
  }
}

}  // namespace unveil
