// A recipe file of any bytes: read, written back and read again, which must
// give the same file, then replayed step by step on a small picture as the
// window replays it. A recipe that cannot be read, or a step that fails, is
// an answer; a crash, a sanitizer's report or a file that does not survive
// its own writing is a finding.

#include <cstdlib>
#include <string>
#include <string_view>

#include "actions.h"
#include "extended.h"
#include "failure.h"
#include "picture_slots.h"
#include "plain_window.h"
#include "recipe.h"

namespace {

using namespace unveil;

void require(bool condition) {
  if (!condition) std::abort();
}

// 9 × 7 pixels whose channels run apart, so that finders and picks find
// points that differ.
Picture smallPicture() {
  Picture picture = Picture::directColour(9, 7);
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    for (std::int32_t x = 0; x < 3 * picture.width(); ++x)
      picture.row(y)[x] = static_cast<std::uint8_t>(20 + 7 * x + 23 * y);
  }
  return picture;
}

// The steps replayed at most: each press is a whole picture's work.
constexpr std::size_t kStepsReplayed = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Recipe recipe;
  try {
    recipe = parseRecipe(text);
  } catch (const RecipeError&) {
    return 0;
  }
  require(!recipe.steps.empty() && recipe.steps.size() <= kMostRecipeSteps);
  const std::string written = recipeJson(recipe);
  Recipe again;
  try {
    again = parseRecipe(written);
  } catch (const RecipeError&) {
    std::abort();
  }
  require(recipeJson(again) == written);

  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures(smallPicture());
  establishNumericEnvironment();
  ActionContext context{fields, swatches, pictures, "."};
  for (std::size_t index = 0; index < recipe.steps.size() && index < kStepsReplayed; ++index) {
    try {
      replayStep(recipe.steps[index], context);
    } catch (const Failure&) {
      return 0;
    } catch (const RecipeError&) {
      return 0;
    }
  }
  return 0;
}
