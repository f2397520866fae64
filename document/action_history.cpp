#include "action_history.h"

#include <algorithm>
#include <utility>

#include "memory_size.h"

namespace unveil {

ActionHistory::ActionHistory(std::uint64_t budgetBytes) : budget_(budgetBytes) {}

std::uint64_t ActionHistory::defaultBudget() {
  constexpr std::uint64_t kMost = std::uint64_t{1} << 30;
  const std::uint64_t usable = usableMemoryBytes();
  return usable == 0 ? kMost : std::min(kMost, usable / 4);
}

void ActionHistory::record(RecipeStep step, WindowState before) {
  actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(done_), actions_.end());
  actions_.push_back({std::move(step), false, std::move(before)});
  done_ = actions_.size();
  fitBudget();
}

void ActionHistory::succeeded() {
  if (done_ > 0) actions_[done_ - 1].succeeded = true;
}

// The states kept among the done actions are always the newest ones, so the
// last done action tells.
bool ActionHistory::canUndo() const {
  return done_ > 0 && actions_[done_ - 1].state.has_value();
}

std::optional<WindowState> ActionHistory::undo(WindowState current) {
  if (!canUndo()) return std::nullopt;
  Action& action = actions_[--done_];
  std::optional<WindowState> previous = std::exchange(action.state, std::move(current));
  fitBudget();
  return previous;
}

std::optional<WindowState> ActionHistory::redo(WindowState current) {
  if (!canRedo()) return std::nullopt;
  Action& action = actions_[done_++];
  std::optional<WindowState> next = std::exchange(action.state, std::move(current));
  fitBudget();
  return next;
}

void ActionHistory::clear() {
  actions_.clear();
  done_ = 0;
}

Recipe ActionHistory::recipe() const {
  Recipe recipe;
  for (std::size_t index = 0; index < done_; ++index)
    if (actions_[index].succeeded) recipe.steps.push_back(actions_[index].step);
  return recipe;
}

std::size_t ActionHistory::undoSteps() const {
  std::size_t steps = 0;
  for (std::size_t index = done_; index > 0 && actions_[index - 1].state; --index) ++steps;
  return steps;
}

void ActionHistory::fitBudget() {
  std::uint64_t total = 0;
  for (const Action& action : actions_)
    if (action.state) total += action.state->bytes();
  for (std::size_t index = 0; index < done_ && total > budget_; ++index) {
    if (!actions_[index].state) continue;
    total -= actions_[index].state->bytes();
    actions_[index].state.reset();
  }
  while (total > budget_ && actions_.size() > done_) {
    total -= actions_.back().state->bytes();
    actions_.pop_back();
  }
}

}  // namespace unveil
