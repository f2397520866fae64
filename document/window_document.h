#pragma once

// The window's document: its three pictures, the history of its actions
// (undo, redo and the recipe as one list, action_history.h) and which fields
// were typed (typed_fields.h). It reaches the fields and swatches through
// the engine's interfaces, so the window passes its widgets and tests pass
// plain objects.

#include <cstdint>
#include <functional>
#include <string>

#include "action_history.h"
#include "estimate_doubts.h"
#include "history_notice.h"
#include "inversion.h"
#include "picture_slots.h"
#include "recipe.h"
#include "typed_fields.h"
#include "window_access.h"

namespace unveil {

class WindowDocument {
 public:
  // All three slots hold `initial` (the sample picture).
  WindowDocument(const Picture& initial, TextFields& fields, Swatches& swatches,
                 std::uint64_t historyBudget = ActionHistory::defaultBudget());

  PictureSlots& pictures() { return pictures_; }
  const PictureSlots& pictures() const { return pictures_; }

  // A picture loaded: Image1 first (the display shows it), then Image2 and
  // Image3. A new history starts, and every field counts as typed.
  void load(Picture picture);
  // The user typed into a field.
  void typed(Field field) { typed_.typed(field); }

  // A finder, an area pick or a restore, run as its step replays it; a
  // press (`press`) with the rows it reads that were typed. Each is
  // recorded for undo with the state before it; one that fails ends with
  // its failure, leaves what it wrote, can be undone like the others, and
  // stays out of the recipe. The decimal separator is the user's at the
  // moment the action starts.
  void run(const RecipeStep& step, const std::string& decimalSeparator);
  // Returns what the press used and estimated, for its doubts.
  PressFacts press(const Inversion& inversion, CurveKind curve,
                   const std::string& decimalSeparator);

  // Back to the state before the last action, and forward again, until a
  // new action; each returns whether there was a step. The pictures,
  // fields, swatches and typed fields come back, and the action's step
  // leaves (or rejoins) the recipe.
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  bool undo();
  bool redo();

  // Told whenever the history forgets steps to stay within its memory
  // (null: no one is told).
  void setHistoryNotice(HistoryNotice* notice) { notice_ = notice; }
  const ActionHistory& history() const { return history_; }

  // The steps since the load that succeeded and are not undone.
  Recipe recipe() const { return history_.recipe(); }
  const TypedFields& typedFields() const { return typed_; }

 private:
  void runStep(const RecipeStep& step, const std::string& decimalSeparator,
               const std::function<void(ActionContext&)>& action);
  WindowState current() const;
  void tellForgotten();

  PictureSlots pictures_;
  TextFields& fields_;
  Swatches& swatches_;
  TypedFields typed_;
  ActionHistory history_;
  HistoryNotice* notice_ = nullptr;
};

}  // namespace unveil
