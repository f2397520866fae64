#pragma once

// The window's undo and redo: the state before each action (a press, a
// finder, a restore, an area pick), kept as long as the steps fit in a
// memory budget, the oldest dropped first. A load starts a new history.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "picture.h"
#include "picture_slots.h"
#include "window_access.h"

namespace unveil {

// What an action may change: the displayed picture, the work picture (kept
// only where it differs from the displayed one, after a press that failed
// inside its pixel loop), every field's text and both swatches' fills. The
// loaded picture changes only with a load.
struct WindowState {
  Picture displayed;
  std::optional<Picture> work;
  std::array<std::string, kFieldCount> fields;
  std::array<PackedColor, 2> swatches{};

  static WindowState of(const PictureSlots& pictures, const TextFields& fields,
                        const Swatches& swatches);
  // Puts the state back, the pictures through the slots (which announce
  // the displayed picture's change).
  void restore(PictureSlots& pictures, TextFields& fields, Swatches& swatches) const;
  std::uint64_t bytes() const;
};

class ActionHistory {
 public:
  explicit ActionHistory(std::uint64_t budgetBytes);

  // The budget the window uses: a quarter of the usable memory, at most
  // 1 GiB (a 24-megapixel picture takes 72 MB a step).
  static std::uint64_t defaultBudget();

  // Before an action: the state it starts from. The steps undone before it
  // can no longer be redone.
  void record(WindowState before);
  // The state to go back (or forward) to, taking the current one for the
  // other direction; none when there is no step.
  std::optional<WindowState> undo(WindowState current);
  std::optional<WindowState> redo(WindowState current);
  void clear();

  std::size_t undoSteps() const { return undo_.size(); }
  std::size_t redoSteps() const { return redo_.size(); }

 private:
  // Drops the oldest undo steps, then the farthest redo steps, until every
  // step fits in the budget.
  void fitBudget();

  std::uint64_t budget_;
  std::deque<WindowState> undo_;
  std::deque<WindowState> redo_;
};

}  // namespace unveil
