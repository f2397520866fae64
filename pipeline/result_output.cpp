/*
 * Settles how a result is written and, once it has been, what the report says of its metadata.
 * resultOutput picks the format first, because the layout, the metadata and their notes all depend
 * on what that format can hold. Notes go to the caller's list, while reportMetadata fills the kept
 * and dropped lists of the outcome from the same ResultOutput.
 */
#include "result_output.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "extended_xmp.h"
#include "format_registry.h"
#include "profile_doubts.h"

namespace unveil {

PictureMetadata metadataForOutput(const PictureMetadata& input, std::int32_t width,
                                  std::int32_t height, const PictureFormat& format,
                                  int colourChannels, std::vector<std::string>& notes) {
  PictureMetadata metadata = metadataForResult(input, width, height);
  // The parts are joined before the profile is looked at, so the items handed back are already in
  // the shape this format takes.
  if (!format.writes(MetadataKind::ExtendedXmp))
    metadata = withExtendedXmpJoined(std::move(metadata));
  // The profile is taken out of the metadata in place; the text returned is the note, empty when
  // nothing was dropped.
  const std::string dropped = dropProfileNotHeld(metadata, format, colourChannels);
  if (!dropped.empty()) notes.push_back(dropped);
  return metadata;
}

namespace {

// The output's layout for the input's (a palette's indexes written as their
// greys), and a note for what it cannot keep.
BandLayout outputLayout(const BandLayout& input, const Settings& settings,
                        const PictureFormat& format, std::vector<std::string>& notes) {
  BandLayout output = withoutPalette(input);
  output.bits = settings.depth.value_or(input.bits);
  // The limit applies to an inherited depth as well as to an asked one: a 16-bit input with no
  // depth set, going to a format whose deepest is 8, gets the note and is written at 8.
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

}  // namespace

ResultOutput resultOutput(const FileTask& task, const Settings& settings, const BandLayout& layout,
                          std::int32_t width, std::int32_t height, const PictureMetadata& metadata,
                          std::vector<std::string>& notes) {
  ResultOutput output;
  const PictureFormat* format =
      settings.outputFormat != nullptr ? settings.outputFormat : formatForOutputName(task.output);
  output.format = format->atQuality(settings.quality);
  // A borrowed pointer to the format that output owns. It stays good when the ResultOutput is
  // moved, since the format itself lies on the heap, but not once that ResultOutput is gone.
  output.file.format = output.format.get();
  output.file.path = task.output;
  output.file.layout = outputLayout(layout, settings, *output.format, notes);
  if (!settings.stripMetadata) {
    // Colour channels are counted with the palette taken away, as outputLayout does, so the
    // profile is judged against the channels really written.
    output.file.metadata = metadataForOutput(metadata, width, height, *output.format,
                                             withoutPalette(layout).colourChannels, notes);
  }
  // With --skip-existing, an output that another run creates while this one
  // writes is kept too.
  output.file.existing = settings.skipExisting ? ExistingFile::Keep : ExistingFile::Replace;
  return output;
}

void reportMetadata(const ResultOutput& output, FileOutcome& outcome) {
  std::vector<std::string>& kept = outcome.keptMetadata;
  std::vector<DroppedMetadata>& dropped = outcome.droppedMetadata;
  const PictureMetadata& metadata = output.file.metadata;
  for (const MetadataItem& item : metadata.items) {
    const std::string name(metadataKindName(item.kind));
    const auto named = [&](const DroppedMetadata& each) { return each.kind == name; };
    // The format's reason comes first, but an item with neither bytes nor segments has it replaced
    // by the unread one.
    std::optional<std::string> why = output.format->whyLeftOut(item);
    // A profile left unread travels only as a JPEG's segments.
    if (item.bytes.empty() && item.jpegSegments.empty()) why = "it cannot be read";
    if (why) {
      // A kind is listed once, with the first reason met. It can still stand in both lists, when
      // one item of the kind is kept and another is not.
      if (std::none_of(dropped.begin(), dropped.end(), named)) dropped.push_back({name, *why});
      continue;
    }
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) kept.push_back(name);
  }
  if (metadata.density) kept.emplace_back("density");
  // Unread parts are added without the check for repeats, so two parts of one kind give two
  // entries.
  for (const PartLeftOut& part : metadata.leftOut)
    dropped.push_back({std::string(metadataKindName(part.kind)),
                       "the input's " + part.what + " could not be read"});
}

}  // namespace unveil
