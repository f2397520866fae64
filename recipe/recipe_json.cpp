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
#include <set>

#include "printable_text.h"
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

// nlohmann::json's own reading, watched: a key given twice in one object
// is refused (the reading would keep the last without a word), and the
// recipe's version is kept as it is spelt, so that 1.0 and 1e0 read as
// version 1 and 18446744073709551617 does not. A fault stops the reading
// with nlohmann::json's place and text.
class WatchedReading {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

  explicit WatchedReading(Json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) {
    noteVersion(std::to_string(value));
    return dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    noteVersion(std::to_string(value));
    return dom_.number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const std::string& spelling) {
    noteVersion(spelling);
    return dom_.number_float(value, spelling);
  }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t length) {
    objects_.emplace_back();
    containers_.push_back(true);
    return dom_.start_object(length);
  }
  bool key(std::string& name) {
    if (!objects_.back().insert(name).second) {
      throw RecipeError("not a recipe file: the key \"" + printableText(name) +
                        "\" is given twice in one object");
    }
    if (containers_.size() == 1) lastTopKey_ = name;
    return dom_.key(name);
  }
  bool end_object() {
    objects_.pop_back();
    containers_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t length) {
    containers_.push_back(false);
    return dom_.start_array(length);
  }
  bool end_array() {
    containers_.pop_back();
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    position_ = position;
    what_ = error.what();
    return false;
  }

  // Where the reading failed (nlohmann::json's count of bytes read), and
  // its text.
  std::size_t position() const { return position_; }
  const std::string& what() const { return what_; }
  const std::string& versionSpelling() const { return versionSpelling_; }

 private:
  void noteVersion(const std::string& spelling) {
    if (containers_.size() == 1 && containers_.back() && lastTopKey_ == "unveil_recipe")
      versionSpelling_ = spelling;
  }

  Dom dom_;
  std::vector<std::set<std::string>> objects_;
  // Each open container, whether an object.
  std::vector<bool> containers_;
  std::string lastTopKey_;
  std::string versionSpelling_;
  std::size_t position_ = 0;
  std::string what_;
};

// A JSON number's spelling equals 1 exactly: "1", "1.0", "1e0", "10e-1",
// "0.1E1", not "1.0000000000000001" (which a double rounds to 1).
bool spellsOne(std::string_view spelling) {
  std::string digits;
  std::int64_t exponent = 0;
  std::size_t at = 0;
  if (at < spelling.size() && spelling[at] == '-') return false;
  bool fraction = false;
  for (; at < spelling.size() && spelling[at] != 'e' && spelling[at] != 'E'; ++at) {
    if (spelling[at] == '.') {
      fraction = true;
      continue;
    }
    digits += spelling[at];
    if (fraction) --exponent;
  }
  if (at < spelling.size()) {
    ++at;
    bool negative = false;
    if (at < spelling.size() && (spelling[at] == '+' || spelling[at] == '-'))
      negative = spelling[at++] == '-';
    std::int64_t written = 0;
    for (; at < spelling.size(); ++at) {
      // Far beyond any spelling a megabyte can balance.
      if (written < (std::int64_t{1} << 40)) written = written * 10 + (spelling[at] - '0');
    }
    exponent += negative ? -written : written;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return false;
  std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  return last == first && digits[first] == '1' && exponent == 0;
}

// The JSON of a recipe file, or a RecipeError that says where it goes wrong:
// a file cut short names where it ends, any other fault where it is and
// what nlohmann::json saw there. *version is the version as spelt.
Json parsedJson(std::string_view text, std::string* version) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    throw RecipeError("not a recipe file: it is empty");
  // UTF-16 starts with its byte-order mark, or puts a zero beside each ASCII
  // character.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
      text.find('\0') != std::string_view::npos)
    throw RecipeError("not a recipe file: it is not UTF-8 text (UTF-16, or binary data)");
  Json result;
  WatchedReading reading(result);
  if (Json::sax_parse(text, &reading)) {
    *version = reading.versionSpelling();
    return result;
  }
  // The position is the count of bytes read, text.size() + 1 at the end of
  // the text.
  if (reading.position() > text.size()) {
    throw RecipeError("the file ends at " + placeAfter(text, text.size()) +
                      " before its JSON is complete; it may have been cut short");
  }
  // What nlohmann::json says after its own position, less the bytes it read
  // since its last token (several lines, with control characters spelt
  // out), which the place already gives.
  std::string detail = reading.what();
  if (detail.starts_with("[json.exception.")) detail.erase(0, detail.find("] ") + 2);
  if (detail.starts_with("parse error")) {
    const std::size_t colon = detail.find(": ");
    if (colon != std::string::npos) detail.erase(0, colon + 2);
  }
  const std::string lastRead = "; last read: '";
  if (const std::size_t read = detail.find(lastRead); read != std::string::npos) {
    const std::size_t expected = detail.find("'; expected ", read + lastRead.size());
    detail.erase(read, (expected == std::string::npos ? detail.size() - 1 : expected) + 1 - read);
  }
  throw RecipeError("not a recipe file: it is not JSON (at " +
                    placeAfter(text, reading.position() == 0 ? 0 : reading.position() - 1) + ": " +
                    printableText(detail) + ")");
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
  std::string version;
  const Json file = parsedJson(text, &version);
  if (!file.is_object()) {
    throw RecipeError(std::string("not a recipe file: it is a JSON ") + file.type_name() +
                      ", not an object");
  }
  if (!file.contains("unveil_recipe"))
    throw RecipeError("not a recipe file: \"unveil_recipe\", its version, is missing");
  if (!file["unveil_recipe"].is_number()) {
    throw RecipeError(
        "not a recipe file: \"unveil_recipe\", its version, must be a number, not " +
        printableText(file["unveil_recipe"].dump(-1, ' ', false, Json::error_handler_t::replace)));
  }
  static_assert(kRecipeVersion == 1);
  if (!spellsOne(version)) {
    throw RecipeError("a recipe of version " + printableText(version) +
                      "; this unveil-cli reads version " + std::to_string(kRecipeVersion));
  }
  if (!file.contains("steps") || !file["steps"].is_array())
    throw RecipeError("\"steps\" must be a list");
  const Json& steps = file["steps"];
  if (steps.empty())
    throw RecipeError("it holds no steps (saved before any action), so it would change nothing");
  if (steps.size() > kMostRecipeSteps) {
    throw RecipeError("it holds " + std::to_string(steps.size()) +
                      " steps; a recipe may hold at most " + std::to_string(kMostRecipeSteps));
  }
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
          fail(index, "\"typed\" names an unknown row \"" + printableText(name) + "\"");
        if (!texts.is_array() || texts.size() != 3 ||
            !std::all_of(texts.begin(), texts.end(), [](const Json& t) { return t.is_string(); }))
          fail(index, "\"typed\" rows must be three texts");
        step.typed.push_back({row->first, {texts[0], texts[1], texts[2]}});
      }
    } else if (action == "restore") {
      step.action = RecipeAction::Restore;
    } else {
      fail(index, "unknown action \"" + printableText(action) + "\"");
    }
    recipe.steps.push_back(std::move(step));
  }
  return recipe;
}

}  // namespace unveil
