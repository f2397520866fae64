#include "recipe.h"

#include "additive_inversion.h"
#include "multiplicative_inversion.h"

namespace unveil {

const FieldRow& rowFields(RecipeRow row, const InversionPanel& panel) {
  switch (row) {
    case RecipeRow::White:
      return panel.white;
    case RecipeRow::Black:
      return panel.black;
    case RecipeRow::Gamma:
      return kCurvePanel.gamma;
    case RecipeRow::MaxLuminance:
      break;
  }
  return kCurvePanel.maxLuminance;
}

void replayStep(const RecipeStep& step, ActionContext& context) {
  const InversionPanel& panel = step.additive ? kAdditivePanel : kMultiplicativePanel;
  switch (step.action) {
    case RecipeAction::Find:
      findWhiteAndBlackPoints(context, panel, step.measure);
      return;
    case RecipeAction::Pick: {
      const Picture& shown = context.pictures.picture(Slot::Image1);
      if (!step.area.inside(shown.width(), shown.height())) {
        throw RecipeError("the recipe's area " + std::to_string(step.area.x) + "," +
                          std::to_string(step.area.y) + "," + std::to_string(step.area.width) +
                          "," + std::to_string(step.area.height) +
                          " does not lie inside the picture (" + std::to_string(shown.width()) +
                          " × " + std::to_string(shown.height()) + " pixels)");
      }
      if (step.use == AreaUse::Extremes) {
        findWhiteAndBlackPointsInArea(context, panel, step.area);
      } else {
        writePointRow(context, step.use == AreaUse::WhiteMean ? panel.white : panel.black,
                      measureArea(shown, step.area).mean());
      }
      return;
    }
    case RecipeAction::Press: {
      for (const TypedRow& typed : step.typed) {
        const FieldRow& fields = rowFields(typed.row, panel);
        for (int channel = 0; channel < 3; ++channel)
          context.fields.setText(fields[channel], typed.texts[channel]);
      }
      ActionContext pressContext{context.fields, context.swatches, context.pictures,
                                 step.decimalSeparator};
      runInversion(pressContext, step.additive ? kAdditiveInversion : kMultiplicativeInversion,
                   step.curve);
      return;
    }
    case RecipeAction::Restore:
      restoreLoadedPicture(context.pictures);
      return;
  }
}

namespace {

// A text as one shell word in single quotes.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

void replay(const Recipe& recipe, ActionContext& context) {
  for (const RecipeStep& step : recipe.steps) replayStep(step, context);
}

std::string recipeCommandLine(const Recipe& recipe) {
  return "unveil-cli apply --recipe <(printf '%s\\n' " + shellQuoted(recipeJson(recipe)) +
         ") INPUT OUTPUT";
}

}  // namespace unveil
