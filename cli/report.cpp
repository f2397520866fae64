#include "report.h"

#include <nlohmann/json.hpp>

namespace unveil {
namespace {

const char* nameOf(Operation operation) {
  switch (operation) {
    case Operation::Find:
      return "find";
    case Operation::Additive:
      return "additive";
    case Operation::Multiplicative:
      return "multiplicative";
  }
  return "";
}

const char* nameOf(CurveKind curve) {
  return curve == CurveKind::Srgb ? "srgb" : "measured";
}

std::string listed(const std::array<std::int32_t, 3>& values) {
  return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," +
         std::to_string(values[2]);
}

}  // namespace

std::string jsonLine(const FileTask& task, const Settings& settings, const PanelReading& reading) {
  nlohmann::ordered_json object;
  object["input"] = task.input;
  if (settings.operation != Operation::Find) {
    object["output"] = task.output;
    object["op"] = nameOf(settings.operation);
    object["curve"] = nameOf(settings.curve);
  }
  object["white"] = reading.white;
  object["black"] = reading.black;
  if (settings.operation != Operation::Find) {
    object["transparency"] = reading.transparency;
    object["colour"] = reading.colour;
    object["passes"] = settings.passes;
  }
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string readableLine(const FileTask& task, const Settings& settings,
                         const PanelReading& reading) {
  const std::string points = "white " + listed(reading.white) + ", black " + listed(reading.black);
  if (settings.operation == Operation::Find) return task.input + ": " + points;
  return task.input + " -> " + task.output + ": transparency " + reading.transparency +
         ", colour " + listed(reading.colour) + " (" + nameOf(settings.operation) + ", " +
         nameOf(settings.curve) + ", " + points + ", passes " + std::to_string(settings.passes) +
         ")";
}

std::string failureLine(const FileTask& task, const std::string& failureText) {
  return "unveil-cli: " + task.input + ": " + failureText;
}

}  // namespace unveil
