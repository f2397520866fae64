#pragma once

// The window's history since the last load, one list for undo, redo and the
// recipe: each action (a press, a finder, a restore, an area pick) with its
// recipe step, whether it succeeded, and the state on its other side (the
// state before it while it is done, the state after it while it is undone).
// The recipe is the steps of the done actions that succeeded; an action that
// failed can be undone and redone like any other, and never enters the
// recipe. The states share their pictures with the window's slots and with
// one another, each buffer counted once against a memory budget. When they
// no longer fit, the oldest pictures are held as the loaded picture through
// tables (held_picture.h); when even that does not fit, the oldest states
// are dropped: an action whose state was dropped can no longer be undone,
// its step stays in the recipe, and `takeForgotten` tells how many went.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "recipe.h"
#include "window_state.h"

namespace unveil {

class ActionHistory {
 public:
  explicit ActionHistory(std::uint64_t budgetBytes);

  // The budget the window uses: a quarter of the usable memory, at most
  // 1 GiB (a 24-megapixel picture takes 72 MB while it is held whole).
  static std::uint64_t defaultBudget();

  // Before an action: its step and the state it starts from. It counts as
  // failed until `succeeded`. The actions undone before it can no longer be
  // redone.
  void record(RecipeStep step, WindowState before);
  // The action last recorded has succeeded: its step joins the recipe.
  void succeeded();

  bool canUndo() const;
  bool canRedo() const { return done_ < actions_.size(); }
  // The state to go back (or forward) to, taking the current one for the
  // other direction; none when there is no action to undo (redo).
  std::optional<WindowState> undo(WindowState current);
  std::optional<WindowState> redo(WindowState current);
  // A new history, over the picture just loaded (none: pictures are only
  // ever held whole).
  void clear(std::shared_ptr<const Picture> loaded = nullptr);

  // The steps of the done actions that succeeded, in order.
  Recipe recipe() const;
  std::size_t undoSteps() const;
  std::size_t redoSteps() const { return actions_.size() - done_; }
  // The bytes the kept states hold, each picture buffer once, the loaded
  // picture not at all.
  std::uint64_t heldBytes() const;
  // How many steps could no longer be undone or redone since last asked.
  std::size_t takeForgotten() { return std::exchange(forgotten_, 0); }

 private:
  struct Action {
    RecipeStep step;
    bool succeeded = false;
    std::optional<WindowState> state;
  };

  // Holds the oldest pictures as tables, then drops the states of the
  // oldest done actions, then the farthest undone actions, until every
  // state kept fits in the budget.
  void fitBudget();
  // Holds pictures as tables over the loaded one, oldest first, while the
  // states do not fit.
  void holdAsTables();
  // The kept states, the done ones oldest first, then the undone ones
  // farthest first: the order in which they are compacted and dropped.
  std::vector<WindowState*> statesOldestFirst();

  std::uint64_t budget_;
  // The done actions, oldest first, then the undone ones, next to redo first.
  std::vector<Action> actions_;
  std::size_t done_ = 0;
  std::shared_ptr<const Picture> loaded_;
  std::size_t forgotten_ = 0;
};

}  // namespace unveil
