/*
 * Runs a recipe's steps in order on one picture, carrying the same fields and swatches from step
 * to step. Find and pick steps write points into the fields of the step's panel, and a press
 * computes its estimate from the fields and changes the picture, so later steps measure the
 * pressed rows. The output is written once, after the last step.
 */
#include "recipe_application.h"

#include "actions.h"
#include "additive_inversion.h"
#include "channel_tables.h"
#include "estimate_doubts.h"
#include "file_picture.h"
#include "multiplicative_inversion.h"
#include "plain_window.h"
#include "result_output.h"

namespace unveil {
namespace {

// What the window's fields and swatches hold while the steps run.
struct StepFields {
  PlainTextFields fields;
  PlainSwatches swatches;
};

// Whether the press reads the row as typed in the window, rather than as a
// finder or an area pick left it.
bool typedRow(const RecipeStep& step, RecipeRow row) {
  // Only this step's own list is searched, not rows typed at earlier presses.
  for (const TypedRow& typed : step.typed) {
    if (typed.row == row) return true;
  }
  return false;
}

// The press's reading for the report, and its doubts, each said with the
// press's number.
void reportPress(const RecipeStep& step, const FieldEstimate& estimate, std::int32_t maximum,
                 FileOutcome& outcome) {
  const Inversion& inversion = step.additive ? kAdditiveInversion : kMultiplicativeInversion;
  PressReading press{std::string(inversion.name),    step.curve,
                     estimate.inputs.white,          estimate.inputs.black,
                     estimate.estimate.transparency, estimate.estimate.colour};
  // Filled before press is moved into the outcome below. The two negated flags mark points that
  // were not typed for this press.
  const PressFacts facts{press.white,
                         press.black,
                         !typedRow(step, RecipeRow::White),
                         !typedRow(step, RecipeRow::Black),
                         press.transparency,
                         maximum};
  outcome.presses.push_back(std::move(press));
  std::vector<std::string> warnings;
  // The press is already in the list, so its size is this press's number, counted from 1.
  for (const EstimateDoubt& doubt : estimateDoubts(facts))
    warnings.push_back("press " + std::to_string(outcome.presses.size()) + ": " + doubt.text);
  warn(warnings, outcome);
}

void applyStep(const RecipeStep& step, FilePicture& picture, StepFields& window,
               FileOutcome& outcome) {
  const InversionPanel& panel = step.additive ? kAdditivePanel : kMultiplicativePanel;
  const std::int32_t maximum = picture.layout().maximum();
  switch (step.action) {
    case RecipeAction::Find: {
      const FoundPoints points =
          measurePoints(picture, pointRuleOf(step.measure, picture.lossyBlockSize()));
      writePointRow(window.fields, panel.white, points.white);
      writePointRow(window.fields, panel.black, points.black);
      return;
    }
    case RecipeAction::Pick: {
      // Checked for each picture before measuring, because measureArea needs an area that lies
      // inside.
      requireAreaInside(step.area, picture.width(), picture.height());
      const AreaMeasure area = measureArea(picture, step.area);
      // Extremes fill both point rows from one area; a mean fills one row and leaves the other as
      // it was.
      if (step.use == AreaUse::Extremes) {
        writePointRow(window.fields, panel.white, area.extremes().white);
        writePointRow(window.fields, panel.black, area.extremes().black);
      } else {
        writePointRow(window.fields, step.use == AreaUse::WhiteMean ? panel.white : panel.black,
                      area.mean());
      }
      return;
    }
    case RecipeAction::Press: {
      // Typed rows go in before the estimate reads the fields; rows not typed keep what earlier
      // steps left there.
      typeRows(step, window.fields, maximum);
      const FieldEstimate estimate =
          estimateFromFields(window.fields, window.swatches,
                             step.additive ? kAdditiveInversion : kMultiplicativeInversion,
                             step.curve, step.decimalSeparator, maximum);
      // The tables use the same maximum as the estimate. A failing pixel throws here, so a press
      // that fails is not reported.
      picture.press(ChannelTables::build(*estimate.estimate.formulas, maximum));
      reportPress(step, estimate, maximum, outcome);
      return;
    }
    case RecipeAction::Restore:
      // Only the picture goes back; the fields and swatches keep their contents for the next
      // press.
      picture.restore();
      return;
  }
}

}  // namespace

void applyRecipe(const FileTask& task, const Settings& settings, const PictureInput& input,
                 FileOutcome& outcome) {
  FilePicture picture(input, settings.readDepth);
  // apply's report has no notes: what the output cannot hold is left out
  // all the same, and said as a warning.
  std::vector<std::string> notes;
  // Settled before the steps run, so its notes stand ahead of the presses' doubts in the warning.
  const ResultOutput output = resultOutput(task, settings, picture.layout(), picture.width(),
                                           picture.height(), picture.metadata(), notes);
  warn(notes, outcome);
  outcome.reading.bits = picture.layout().bits;
  StepFields window;
  for (const RecipeStep& step : settings.recipe->steps) applyStep(step, picture, window, outcome);
  // A step that throws ends the run before this, so nothing is written from a half-applied recipe.
  picture.write(output.file);
  reportMetadata(output, outcome);
}

}  // namespace unveil
