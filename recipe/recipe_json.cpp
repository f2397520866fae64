// The recipe file, version 1:
//
//   {"unveil_recipe": 1, "steps": [
//     {"action": "find", "panel": "additive", "clip": "0.1"},
//     {"action": "pick", "panel": "additive", "use": "white", "area": [120, 40, 16, 16]},
//     {"action": "press", "inversion": "additive", "curve": "srgb",
//      "decimal_separator": ".", "typed": {"black": ["20", "30", "40"]}},
//     {"action": "restore"}]}
//
// clip is "0" (the plain finder), a share in per cent with at most four
// decimals, or "auto" (the 8 × 8 block means); use is "white" or "black" (the
// area's mean) or "extremes"; typed holds the rows "white", "black",
// "gamma" and "max_luminance" a press read that were typed.

#include <algorithm>
#include <nlohmann/json.hpp>

#include "recipe.h"

namespace unveil {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<RecipeRow, const char*> kRowNames[] = {
    {RecipeRow::White, "white"},
    {RecipeRow::Black, "black"},
    {RecipeRow::Gamma, "gamma"},
    {RecipeRow::MaxLuminance, "max_luminance"}};
constexpr std::pair<AreaUse, const char*> kUseNames[] = {
    {AreaUse::WhiteMean, "white"}, {AreaUse::BlackMean, "black"}, {AreaUse::Extremes, "extremes"}};

std::string clipText(const FinderMeasure& measure) {
  if (measure.automatic) return "auto";
  const std::int64_t whole = measure.clip.perMillion / 10'000;
  std::string decimals = std::to_string(measure.clip.perMillion % 10'000 + 10'000).substr(1);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  return std::to_string(whole) + (decimals.empty() ? "" : "." + decimals);
}

[[noreturn]] void fail(std::size_t step, const std::string& what) {
  throw RecipeError("step " + std::to_string(step + 1) + ": " + what);
}

const Json& member(const Json& object, const char* name, std::size_t step) {
  if (!object.contains(name)) fail(step, std::string("\"") + name + "\" is missing");
  return object.at(name);
}

std::string textMember(const Json& object, const char* name, std::size_t step) {
  const Json& value = member(object, name, step);
  if (!value.is_string()) fail(step, std::string("\"") + name + "\" must be a text");
  return value.get<std::string>();
}

bool panelOf(const Json& object, const char* name, std::size_t step) {
  const std::string panel = textMember(object, name, step);
  if (panel != "additive" && panel != "multiplicative")
    fail(step, std::string("\"") + name + "\" must be \"additive\" or \"multiplicative\"");
  return panel == "additive";
}

FinderMeasure measureOf(const std::string& clip, std::size_t step) {
  if (clip == "auto") return {ClipShare{}, true};
  const std::optional<ClipShare> share = parseClipShare(clip);
  if (!share) fail(step, "\"clip\" must be \"auto\" or a percentage from 0 to below 50");
  return {*share, false};
}

// "line 3, column 12" of the place just after the text's first `length`
// bytes, counted as an editor counts them.
std::string placeAfter(std::string_view text, std::size_t length) {
  const std::string_view before = text.substr(0, std::min(length, text.size()));
  const std::size_t lastBreak = before.rfind('\n');
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t column =
      lastBreak == std::string_view::npos ? before.size() + 1 : before.size() - lastBreak;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The JSON of a recipe file, or a RecipeError that says where it goes wrong:
// a file cut short names where it ends, any other fault where it is and
// what nlohmann::json saw there.
Json parsedJson(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    throw RecipeError("not a recipe file: it is empty");
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    // byte is the 1-based index of the last byte read, text.size() + 1 at
    // the end of the text.
    if (error.byte > text.size()) {
      throw RecipeError("the file ends at " + placeAfter(text, text.size()) +
                        " before its JSON is complete; it may have been cut short");
    }
    // What nlohmann::json says after its own position, less the bytes it
    // read since its last token (several lines, with control characters
    // spelt out), which the place already gives.
    std::string detail = error.what();
    const std::size_t colon = detail.find(": ");
    if (colon != std::string::npos) detail.erase(0, colon + 2);
    const std::string lastRead = "; last read: '";
    if (const std::size_t read = detail.find(lastRead); read != std::string::npos) {
      const std::size_t expected = detail.find("'; expected ", read + lastRead.size());
      detail.erase(read, (expected == std::string::npos ? detail.size() - 1 : expected) + 1 - read);
    }
    throw RecipeError("not a recipe file: it is not JSON (at " +
                      placeAfter(text, error.byte == 0 ? 0 : error.byte - 1) + ": " + detail + ")");
  }
}

}  // namespace

std::string recipeJson(const Recipe& recipe) {
  Json steps = Json::array();
  for (const RecipeStep& step : recipe.steps) {
    Json object;
    const char* panel = step.additive ? "additive" : "multiplicative";
    switch (step.action) {
      case RecipeAction::Find:
        object["action"] = "find";
        object["panel"] = panel;
        object["clip"] = clipText(step.measure);
        break;
      case RecipeAction::Pick:
        object["action"] = "pick";
        object["panel"] = panel;
        for (const auto& [use, name] : kUseNames)
          if (use == step.use) object["use"] = name;
        object["area"] = {step.area.x, step.area.y, step.area.width, step.area.height};
        break;
      case RecipeAction::Press: {
        object["action"] = "press";
        object["inversion"] = panel;
        object["curve"] = step.curve == CurveKind::Measured ? "measured" : "srgb";
        object["decimal_separator"] = step.decimalSeparator;
        Json typed = Json::object();
        for (const TypedRow& row : step.typed)
          for (const auto& [kind, name] : kRowNames)
            if (kind == row.row) typed[name] = row.texts;
        object["typed"] = typed;
        break;
      }
      case RecipeAction::Restore:
        object["action"] = "restore";
        break;
    }
    steps.push_back(object);
  }
  Json file;
  file["unveil_recipe"] = kRecipeVersion;
  file["steps"] = steps;
  return file.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Recipe parseRecipe(std::string_view text) {
  const Json file = parsedJson(text);
  if (!file.is_object()) {
    throw RecipeError(std::string("not a recipe file: it is a JSON ") + file.type_name() +
                      ", not an object");
  }
  if (!file.contains("unveil_recipe") || !file["unveil_recipe"].is_number_integer())
    throw RecipeError("not a recipe file: \"unveil_recipe\", its version, is missing");
  if (file["unveil_recipe"] != kRecipeVersion) {
    throw RecipeError("a recipe of version " + file["unveil_recipe"].dump() +
                      "; this unveil-cli reads version " + std::to_string(kRecipeVersion));
  }
  if (!file.contains("steps") || !file["steps"].is_array())
    throw RecipeError("\"steps\" must be a list");
  const Json& steps = file["steps"];
  if (steps.empty())
    throw RecipeError("it holds no steps (saved before any action), so it would change nothing");
  Recipe recipe;
  for (std::size_t index = 0; index < steps.size(); ++index) {
    const Json& object = steps[index];
    if (!object.is_object()) fail(index, "each step must be a JSON object");
    RecipeStep step;
    const std::string action = textMember(object, "action", index);
    if (action == "find") {
      step.action = RecipeAction::Find;
      step.additive = panelOf(object, "panel", index);
      step.measure = measureOf(textMember(object, "clip", index), index);
    } else if (action == "pick") {
      step.action = RecipeAction::Pick;
      step.additive = panelOf(object, "panel", index);
      const std::string use = textMember(object, "use", index);
      bool known = false;
      for (const auto& [kind, name] : kUseNames) {
        if (use == name) {
          step.use = kind;
          known = true;
        }
      }
      if (!known) fail(index, "\"use\" must be \"white\", \"black\" or \"extremes\"");
      const Json& area = member(object, "area", index);
      if (!area.is_array() || area.size() != 4 ||
          !std::all_of(area.begin(), area.end(), [](const Json& value) {
            return value.is_number_integer() && value >= 0 && value <= INT32_MAX;
          }))
        fail(index, "\"area\" must be [x, y, width, height] in whole pixels");
      step.area = {area[0].get<std::int32_t>(), area[1].get<std::int32_t>(),
                   area[2].get<std::int32_t>(), area[3].get<std::int32_t>()};
      if (step.area.empty()) fail(index, "\"area\" holds no pixel");
    } else if (action == "press") {
      step.action = RecipeAction::Press;
      step.additive = panelOf(object, "inversion", index);
      const std::string curve = textMember(object, "curve", index);
      if (curve != "srgb" && curve != "measured")
        fail(index, "\"curve\" must be \"srgb\" or \"measured\"");
      step.curve = curve == "measured" ? CurveKind::Measured : CurveKind::Srgb;
      step.decimalSeparator = textMember(object, "decimal_separator", index);
      const Json& typed = member(object, "typed", index);
      if (!typed.is_object()) fail(index, "\"typed\" must be a JSON object");
      for (const auto& item : typed.items()) {
        const std::string name = item.key();
        const Json& texts = item.value();
        const auto row = std::find_if(std::begin(kRowNames), std::end(kRowNames),
                                      [&](const auto& entry) { return name == entry.second; });
        if (row == std::end(kRowNames))
          fail(index, "\"typed\" names an unknown row \"" + name + "\"");
        if (!texts.is_array() || texts.size() != 3 ||
            !std::all_of(texts.begin(), texts.end(), [](const Json& t) { return t.is_string(); }))
          fail(index, "\"typed\" rows must be three texts");
        step.typed.push_back({row->first, {texts[0], texts[1], texts[2]}});
      }
    } else if (action == "restore") {
      step.action = RecipeAction::Restore;
    } else {
      fail(index, "unknown action \"" + action + "\"");
    }
    recipe.steps.push_back(std::move(step));
  }
  return recipe;
}

}  // namespace unveil
