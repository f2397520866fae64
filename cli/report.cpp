/*
 * Words the outcome of one file as JSON or as readable text, returned without a line end for the
 * caller to print. A finished file takes one of three shapes, for applying a recipe, inverting, or
 * only finding the points, and both forms test for them in that order. Skipped and failed files
 * have functions of their own. In JSON, optional keys are left out when they have nothing to say,
 * and the order of the assignments is the order of the keys.
 */
#include "report.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "estimate_doubts.h"
#include "inversion.h"
#include "printable_text.h"

namespace unveil {
namespace {

// Looks kCurveNames up backwards, so reports use the same words as --curve. A kind missing from
// that table gives an empty name.
std::string nameOf(CurveKind kind) {
  for (const CurveName& curve : kCurveNames) {
    if (curve.curve == kind) return std::string(curve.name);
  }
  return "";
}

std::string dumped(const nlohmann::ordered_json& object) {
  // An indent of -1 keeps the object on one line. File names may hold bytes that are not UTF-8, on
  // which dump would throw by default; the replace handler writes U+FFFD instead. Other non-ASCII
  // text stays unescaped.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::string> nothingRemovedWarning(const Settings& settings,
                                                 const PanelReading& reading) {
  // Without an inversion there is no transparency to judge, so finding points never gives this
  // warning.
  if (!settings.inverting() || !removesNothing(reading.transparency)) return std::nullopt;
  return "transparency " + std::to_string(reading.transparency) +
         " %: the estimate finds no layer to remove, because the points reach the ends of the "
         "channels' range (as found points do when a few pixels are clipped); try --clip 0.1, "
         "or give --white and --black";
}

// "input -> output", as a terminal shows them whatever their bytes.
std::string arrow(const FileTask& task) {
  return printableText(task.input) + " -> " + printableText(task.output);
}

// What the output left out, after what it kept, when anything.
void addDropped(nlohmann::ordered_json& object, const FileOutcome& outcome) {
  if (outcome.droppedMetadata.empty()) return;
  // The reference points into object, whose members ordered_json keeps in a vector: adding another
  // key to object while dropped is in use could leave it dangling.
  nlohmann::ordered_json& dropped = object["dropped"] = nlohmann::ordered_json::array();
  for (const DroppedMetadata& each : outcome.droppedMetadata)
    dropped.push_back({{"kind", each.kind}, {"why", each.why}});
}

}  // namespace

std::string jsonLine(const FileTask& task, const Settings& settings, const FileOutcome& outcome) {
  const PanelReading& reading = outcome.reading;
  nlohmann::ordered_json object;
  // The name goes in as it is, without printableText, because JSON escapes control characters
  // itself.
  object["input"] = task.input;
  // A recipe's numbers belong to its presses, so this branch returns early and writes no white,
  // black or transparency at the top level. It reads settings.recipe, which must be set whenever
  // applying() is true.
  if (settings.applying()) {
    object["output"] = task.output;
    object["op"] = "apply";
    object["steps"] = settings.recipe->steps.size();
    if (reading.bits != 8) object["depth"] = reading.bits;
    // Each press as an inversion's report gives it.
    nlohmann::ordered_json& presses = object["presses"] = nlohmann::ordered_json::array();
    // All presses are added before the next key of object, since a new key may move the members
    // and invalidate the reference.
    for (const PressReading& press : outcome.presses) {
      presses.push_back({{"op", press.inversion},
                         {"curve", nameOf(press.curve)},
                         {"white", press.white},
                         {"black", press.black},
                         {"transparency", press.transparency},
                         {"colour", press.colour}});
    }
    object["metadata"] = outcome.keptMetadata;
    addDropped(object, outcome);
    if (!outcome.warning.empty()) object["warning"] = outcome.warning;
    return dumped(object);
  }
  // Finding points writes no picture, so its line has neither output nor op.
  if (settings.inverting()) {
    object["output"] = task.output;
    object["op"] = settings.inversion->name;
    object["curve"] = nameOf(settings.curve);
  }
  // 8 bits goes without saying, as before deeper pictures were read.
  if (reading.bits != 8) object["depth"] = reading.bits;
  object["white"] = reading.white;
  object["black"] = reading.black;
  if (!reading.foundOn.empty()) object["found_on"] = reading.foundOn;
  if (settings.inverting()) {
    // The whole number the window's field shows; never non-finite, since an
    // estimate whose arithmetic fails fails the file.
    object["transparency"] = reading.transparency;
    object["colour"] = reading.colour;
    object["passes"] = settings.passes;
    if (!reading.notes.empty()) object["notes"] = reading.notes;
    object["metadata"] = outcome.keptMetadata;
    addDropped(object, outcome);
  }
  // Both doubts in one text when both apply.
  std::string warning = nothingRemovedWarning(settings, reading).value_or("");
  // The separator is added only between two texts: the transparency warning comes first, then "; "
  // and the outcome's own, while either one alone stands without it.
  if (!outcome.warning.empty()) warning += (warning.empty() ? "" : "; ") + outcome.warning;
  if (!warning.empty()) object["warning"] = warning;
  return dumped(object);
}

std::string jsonFailureLine(const FileTask& task, const std::string& failureText) {
  nlohmann::ordered_json object;
  object["input"] = task.input;
  // A task without an output name gets no output key rather than an empty one.
  if (!task.output.empty()) object["output"] = task.output;
  object["error"] = failureText;
  return dumped(object);
}

std::string readableLine(const FileTask& task, const Settings& settings,
                         const FileOutcome& outcome) {
  const PanelReading& reading = outcome.reading;
  const std::string points = "white " + listedValues(reading.white) + ", black " +
                             listedValues(reading.black) +
                             (reading.foundOn.empty() ? "" : " found on " + reading.foundOn);
  // Empty for 8 bits; each use below tests for that, so no empty brackets or stray comma appear.
  const std::string depth = reading.bits != 8 ? std::to_string(reading.bits) + " bits" : "";
  if (settings.applying()) {
    const std::size_t steps = settings.recipe->steps.size();
    std::string line = arrow(task) + ": the recipe's " + std::to_string(steps) +
                       (steps == 1 ? " step" : " steps") + " applied" +
                       (depth.empty() ? "" : " (" + depth + ")");
    // Presses are numbered from 1 for the reader, so index 0 is reported as "press 1".
    for (std::size_t index = 0; index < outcome.presses.size(); ++index) {
      const PressReading& press = outcome.presses[index];
      line += "; press " + std::to_string(index + 1) + ": transparency " +
              std::to_string(press.transparency) + ", colour " + listedValues(press.colour) + " (" +
              press.inversion + ", " + nameOf(press.curve) + ", white " +
              listedValues(press.white) + ", black " + listedValues(press.black) + ")";
    }
    return line;
  }
  // With no output there is no arrow, only the input's name and its points.
  if (!settings.inverting())
    return printableText(task.input) + ": " + points + (depth.empty() ? "" : " (" + depth + ")");
  std::string line = arrow(task) + ": transparency " + std::to_string(reading.transparency) +
                     ", colour " + listedValues(reading.colour) + " (" +
                     std::string(settings.inversion->name) + ", " + nameOf(settings.curve) + ", " +
                     points + ", passes " + std::to_string(settings.passes) +
                     (depth.empty() ? "" : ", " + depth) + ")";
  for (const std::string& note : reading.notes) line += "; " + note;
  // Only the transparency warning is added here. Unlike jsonLine, this function leaves
  // outcome.warning out; warningLine can word such a text as a line of its own.
  if (const auto warning = nothingRemovedWarning(settings, reading))
    line += "; warning: " + *warning;
  return line;
}

std::string skippedJsonLine(const FileTask& task) {
  nlohmann::ordered_json object;
  object["input"] = task.input;
  object["output"] = task.output;
  // This key tells the line from a finished or failed file's, which never has it.
  object["skipped"] = true;
  return dumped(object);
}

std::string skippedReadableLine(const FileTask& task) {
  return arrow(task) + ": skipped, the output exists";
}

std::string failureLine(const FileTask& task, const std::string& failureText) {
  // Only the name passes through printableText; failureText is added unchanged, so it must come
  // ready to be shown.
  return "unveil-cli: " + printableText(task.input) + ": " + failureText;
}

std::string warningLine(const FileTask& task, const std::string& warning) {
  return "unveil-cli: warning: " + printableText(task.input) + ": " + warning;
}

}  // namespace unveil
