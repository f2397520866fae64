/*
 * Runs actions on the pictures, fields and swatches so that each can be undone. Both run and press
 * go through runStep, which records the state before the action and marks success after it. Undo
 * and redo hand the present state to the history and restore the one they get back.
 */
#include "window_document.h"

#include <algorithm>
#include <utility>

namespace unveil {

WindowDocument::WindowDocument(const Picture& initial, TextFields& fields, Swatches& swatches,
                               std::uint64_t historyBudget)
    : pictures_(initial), fields_(fields), swatches_(swatches), history_(historyBudget) {
  history_.clear(pictures_.shared(Slot::Image2));
}

void WindowDocument::load(Picture picture) {
  pictures_.assign(Slot::Image1, std::move(picture));
  pictures_.copy(Slot::Image2, Slot::Image1);
  pictures_.copy(Slot::Image3, Slot::Image1);
  history_.clear(pictures_.shared(Slot::Image2));
  typed_ = {};
}

WindowState WindowDocument::current() const {
  return WindowState::of(pictures_, fields_, swatches_, typed_);
}

void WindowDocument::runStep(const RecipeStep& step, const std::string& decimalSeparator,
                             const std::function<void(ActionContext&)>& action) {
  // Recorded before the action writes anything, so an action that throws halfway can still be
  // undone.
  history_.record(step, current());
  // Told before the action runs, so a failing action does not hold the message back.
  tellForgotten();
  ActionContext context{fields_, swatches_, pictures_, decimalSeparator};
  action(context);
  // An exception from the action skips this and the flag update below.
  history_.succeeded();
  // What a finder or a pick wrote is found again where the recipe is
  // applied. What a failed one wrote is not, so it counts as typed.
  typed_.measuredBy(step);
}

void WindowDocument::run(const RecipeStep& step, const std::string& decimalSeparator) {
  runStep(step, decimalSeparator, [&step](ActionContext& context) { replayStep(step, context); });
}

PressFacts WindowDocument::press(const Inversion& inversion, CurveKind curve,
                                 const std::string& decimalSeparator) {
  RecipeStep step;
  step.action = RecipeAction::Press;
  // The kind is told by the panel's address, so an inversion over a copy of kAdditivePanel would
  // be recorded as multiplicative.
  step.additive = inversion.panel == &kAdditivePanel;
  step.curve = curve;
  step.decimalSeparator = decimalSeparator;
  // Gathered before runStep, which records the step before it runs the action.
  step.typed = typed_.rowsOfPress(*inversion.panel, curve, fields_);
  PressFacts facts;
  runStep(step, decimalSeparator, [&](ActionContext& context) {
    facts.transparency = runInversion(context, inversion, curve);
  });
  // The points as the press read them; it wrote none of their fields.
  const PressInputs inputs = readPressInputs(fields_, *inversion.panel, curve, decimalSeparator);
  facts.white = inputs.white;
  facts.black = inputs.black;
  const auto typedRow = [&step](RecipeRow row) {
    return std::any_of(step.typed.begin(), step.typed.end(),
                       [row](const TypedRow& typed) { return typed.row == row; });
  };
  // rowsOfPress leaves out a row only when all three of its fields are measured, so a row missing
  // from step.typed is a measured one.
  facts.whiteMeasured = !typedRow(RecipeRow::White);
  facts.blackMeasured = !typedRow(RecipeRow::Black);
  return facts;
}

bool WindowDocument::undo() {
  if (!canUndo()) return false;
  // current() is taken before restore overwrites the fields and slots, so redo can return to it.
  history_.undo(current())->restore(pictures_, fields_, swatches_, typed_);
  tellForgotten();
  return true;
}

bool WindowDocument::redo() {
  if (!canRedo()) return false;
  history_.redo(current())->restore(pictures_, fields_, swatches_, typed_);
  tellForgotten();
  return true;
}

void WindowDocument::tellForgotten() {
  const std::size_t forgotten = history_.takeForgotten();
  if (forgotten > 0 && notice_ != nullptr) notice_->stepsForgotten(forgotten);
}

}  // namespace unveil
