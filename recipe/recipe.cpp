/*
 * Replays the steps of a recipe through the same actions and text fields the window uses, and
 * spells a recipe as a command line. replayStep chooses the action; a press first types its
 * recorded rows into the fields, which the inversion then reads. Finds and picks write their
 * points into those fields too, so the order of the steps matters.
 */
#include "recipe.h"

#include "additive_inversion.h"
#include "multiplicative_inversion.h"
#include "number_text.h"
#include "numeric_failure.h"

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
      // Leaves the switch for the return below, which gives the function a result on every path.
      break;
  }
  return kCurvePanel.maxLuminance;
}

namespace {

// A point typed in the window, at 8 bits, as the same level at the
// picture's depth: v × 257 at 16 bits. A text that is no integer stays as
// it is, so that the press fails on it with the window's message.
std::string typedAtDepth(const std::string& text, RecipeRow row, std::int32_t maximum) {
  // Gamma and maximum luminance are not channel levels, so they are not scaled at any depth.
  if (maximum == kChannelMaximum || (row != RecipeRow::White && row != RecipeRow::Black))
    return text;
  try {
    // At a maximum of 65535 the factor is 65535 / 255 = 257, so "200" becomes "51400". The product
    // is taken in 64 bits, as 2000000000 × 257 would overflow 32.
    return IntToStr(std::int64_t{StrToInt(text)} * (maximum / kChannelMaximum));
  } catch (const EConvertError&) {
    return text;
  }
}

}  // namespace

void typeRows(const RecipeStep& step, TextFields& fields, std::int32_t channelMaximum) {
  const InversionPanel& panel = step.additive ? kAdditivePanel : kMultiplicativePanel;
  // Rows the step does not list keep what the fields hold, such as points an earlier find or pick
  // wrote.
  for (const TypedRow& typed : step.typed) {
    const FieldRow& row = rowFields(typed.row, panel);
    for (int channel = 0; channel < 3; ++channel)
      fields.setText(row[channel], typedAtDepth(typed.texts[channel], typed.row, channelMaximum));
  }
}

void requireAreaInside(const PictureArea& area, std::int32_t width, std::int32_t height) {
  if (area.inside(width, height)) return;
  throw RecipeError("the recipe's area " + std::to_string(area.x) + "," + std::to_string(area.y) +
                    "," + std::to_string(area.width) + "," + std::to_string(area.height) +
                    " does not lie inside the picture (" + std::to_string(width) + " × " +
                    std::to_string(height) + " pixels)");
}

void replayStep(const RecipeStep& step, ActionContext& context) {
  const InversionPanel& panel = step.additive ? kAdditivePanel : kMultiplicativePanel;
  switch (step.action) {
    case RecipeAction::Find:
      findWhiteAndBlackPoints(context, panel, step.measure);
      return;
    case RecipeAction::Pick: {
      const Picture& shown = context.pictures.picture(Slot::Image1);
      // Checked before anything is measured or written, so a refused area leaves the fields as
      // they were.
      requireAreaInside(step.area, shown.width(), shown.height());
      if (step.use == AreaUse::Extremes) {
        findWhiteAndBlackPointsInArea(context, panel, step.area);
      } else {
        // A mean fills one row, and the panel's other point stays as it stands.
        writePointRow(context, step.use == AreaUse::WhiteMean ? panel.white : panel.black,
                      measureArea(shown, step.area).mean());
      }
      return;
    }
    case RecipeAction::Press: {
      // Must come before the inversion, which reads these fields. The default 8-bit maximum puts
      // the texts in unchanged.
      typeRows(step, context.fields);
      // The press reads numbers with the separator recorded in the step; the caller's context
      // keeps its own.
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
  // Single quotes allow no escape inside them, so a quote closes the word, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string recipeCommandLine(const Recipe& recipe) {
  // The recipe is an argument of printf, not its format, so percent signs and backslashes in the
  // JSON come through as they are.
  return "unveil-cli apply --recipe <(printf '%s\\n' " + shellQuoted(recipeJson(recipe)) +
         ") INPUT OUTPUT";
}

}  // namespace unveil
