#include "report.h"

#include <nlohmann/json.hpp>

namespace unveil {
namespace {

std::string nameOf(CurveKind kind) {
  for (const CurveName& curve : kCurveNames) {
    if (curve.curve == kind) return std::string(curve.name);
  }
  return "";
}

std::string listed(const std::array<std::int32_t, 3>& values) {
  return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," +
         std::to_string(values[2]);
}

std::string dumped(const nlohmann::ordered_json& object) {
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string jsonLine(const FileTask& task, const Settings& settings, const FileOutcome& outcome) {
  const PanelReading& reading = outcome.reading;
  nlohmann::ordered_json object;
  object["input"] = task.input;
  if (settings.inverting()) {
    object["output"] = task.output;
    object["op"] = settings.inversion->name;
    object["curve"] = nameOf(settings.curve);
  }
  object["white"] = reading.white;
  object["black"] = reading.black;
  if (settings.inverting()) {
    // A text, as the window's field shows it.
    object["transparency"] = std::to_string(reading.transparency);
    object["colour"] = reading.colour;
    object["passes"] = settings.passes;
    object["metadata"] = outcome.keptMetadata;
    if (!outcome.warning.empty()) object["warning"] = outcome.warning;
  }
  return dumped(object);
}

std::string jsonLine(const FileTask& task, const Settings& settings, const PanelReading& reading) {
  FileOutcome outcome;
  outcome.reading = reading;
  return jsonLine(task, settings, outcome);
}

std::string jsonFailureLine(const FileTask& task, const std::string& failureText) {
  nlohmann::ordered_json object;
  object["input"] = task.input;
  object["error"] = failureText;
  return dumped(object);
}

std::string readableLine(const FileTask& task, const Settings& settings,
                         const PanelReading& reading) {
  const std::string points = "white " + listed(reading.white) + ", black " + listed(reading.black);
  if (!settings.inverting()) return task.input + ": " + points;
  return task.input + " -> " + task.output + ": transparency " +
         std::to_string(reading.transparency) + ", colour " + listed(reading.colour) + " (" +
         std::string(settings.inversion->name) + ", " + nameOf(settings.curve) + ", " + points +
         ", passes " + std::to_string(settings.passes) + ")";
}

std::string failureLine(const FileTask& task, const std::string& failureText) {
  return "unveil-cli: " + task.input + ": " + failureText;
}

std::string warningLine(const FileTask& task, const std::string& warning) {
  return "unveil-cli: warning: " + task.input + ": " + warning;
}

}  // namespace unveil
