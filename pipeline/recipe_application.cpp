#include "recipe_application.h"

#include "actions.h"
#include "additive_inversion.h"
#include "channel_tables.h"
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

void applyStep(const RecipeStep& step, FilePicture& picture, StepFields& window) {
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
      requireAreaInside(step.area, picture.width(), picture.height());
      const AreaMeasure area = measureArea(picture, step.area);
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
      typeRows(step, window.fields, maximum);
      const Estimate estimate =
          estimateFromFields(window.fields, window.swatches,
                             step.additive ? kAdditiveInversion : kMultiplicativeInversion,
                             step.curve, step.decimalSeparator, maximum);
      picture.press(ChannelTables::build(*estimate.formulas, maximum));
      return;
    }
    case RecipeAction::Restore:
      picture.restore();
      return;
  }
}

}  // namespace

void applyRecipe(const FileTask& task, const Settings& settings, const PictureInput& input,
                 FileOutcome& outcome) {
  FilePicture picture(input);
  // apply's report has no notes: what the output cannot hold is left out
  // all the same, and said as a warning.
  std::vector<std::string> notes;
  const ResultOutput output = resultOutput(task, settings, picture.layout(), picture.width(),
                                           picture.height(), picture.metadata(), notes);
  warn(notes, outcome);
  outcome.reading.bits = picture.layout().bits;
  StepFields window;
  for (const RecipeStep& step : settings.recipe->steps) applyStep(step, picture, window);
  picture.write(output.file);
  reportMetadata(output, outcome);
}

}  // namespace unveil
