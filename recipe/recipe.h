#pragma once

// The window's actions since a load, as a recipe that repeats them on other
// pictures: each finder (with how it measured), each area pick (its
// rectangle and what it wrote), each restore, and each press with its
// inversion, its curve and the texts of the rows it read that were typed
// (points found or picked are found or picked again in each picture).
// unveil-cli apply --recipe replays one; the window saves one (Ctrl+E) and
// copies the command line that applies it (Ctrl+Shift+C).

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "actions.h"
#include "area_measure.h"
#include "field_reading.h"
#include "window_panels.h"

namespace unveil {

enum class RecipeAction { Find, Pick, Press, Restore };

// What an area pick wrote into its panel: the area's mean as the white or
// the black point, or its maximum and minimum as both.
enum class AreaUse { WhiteMean, BlackMean, Extremes };

// The rows a press may read, by their names in a recipe file.
enum class RecipeRow { White, Black, Gamma, MaxLuminance };

struct TypedRow {
  RecipeRow row = RecipeRow::White;
  std::array<std::string, 3> texts;
  bool operator==(const TypedRow&) const = default;
};

struct RecipeStep {
  RecipeAction action = RecipeAction::Restore;
  // Find and Pick: the panel's; Press: the inversion's.
  bool additive = true;
  FinderMeasure measure;              // Find
  AreaUse use = AreaUse::WhiteMean;   // Pick
  PictureArea area;                   // Pick
  CurveKind curve = CurveKind::Srgb;  // Press
  // Press: the decimal separator its fields were read with.
  std::string decimalSeparator = ".";
  // Press: the rows it read that were typed, with their texts.
  std::vector<TypedRow> typed;
};

struct Recipe {
  std::vector<RecipeStep> steps;
};

inline constexpr int kRecipeVersion = 1;

// The steps a recipe may hold, as --passes is capped: a thousand presses on
// a 24-megapixel picture take over a minute, and the window records one
// step a click.
inline constexpr std::size_t kMostRecipeSteps = 1000;

// A recipe file that cannot be replayed: empty, cut short (the text says
// where it ends), not JSON or not UTF-8 (the text says where), a key given
// twice in one object, another version, no steps or more than
// kMostRecipeSteps, an unknown action, a value out of place. The text says
// which, in English, in one line, with what it quotes from the file made
// printable (printable_text.h).
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The fields of a row a press reads: the panel's points, the curve panel's
// rows.
const FieldRow& rowFields(RecipeRow row, const InversionPanel& panel);

// Runs the step on the context's pictures and fields as the window's
// buttons and picks do; throws the failure of a failing step. An area that
// does not lie inside the picture is a RecipeError (requireAreaInside).
// Files take their recipes through the pipeline, at their own depth.
void replayStep(const RecipeStep& step, ActionContext& context);

// A press's typed rows into the fields of its panel and of the curve
// panel. Points were typed in the window at 8 bits: for a picture of
// channelMaximum 65535 they become the same levels, v × 257 (a text that is
// no integer stays as it is, for the press to fail on with the window's
// message).
void typeRows(const RecipeStep& step, TextFields& fields,
              std::int32_t channelMaximum = kChannelMaximum);

// A pick's area must lie inside the width × height picture it measures:
// "the recipe's area 10,10,500,5 does not lie inside the picture (400 × 300
// pixels)".
void requireAreaInside(const PictureArea& area, std::int32_t width, std::int32_t height);

// The recipe file, and the recipe of one (throws RecipeError).
std::string recipeJson(const Recipe& recipe);
Recipe parseRecipe(std::string_view json);

// "unveil-cli apply --recipe <(printf '%s\n' '…') INPUT OUTPUT": the command
// line that repeats the recipe, with the recipe inline (bash or zsh).
std::string recipeCommandLine(const Recipe& recipe);

}  // namespace unveil
