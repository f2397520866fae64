/*
 * Keeps undo, redo and the recipe in one list split at done_: actions before it are done, those
 * from it on are undone. Undo and redo move the split by one and swap the window's current state
 * with the one stored in the action crossed. Recording, undoing and redoing each end by fitting
 * the kept states into the budget, first by turning pictures into tables over the loaded one, then
 * by dropping states.
 */
#include "action_history.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "memory_size.h"

namespace unveil {

ActionHistory::ActionHistory(std::uint64_t budgetBytes) : budget_(budgetBytes) {}

std::uint64_t ActionHistory::defaultBudget() {
  constexpr std::uint64_t kMost = std::uint64_t{1} << 30;
  const std::uint64_t usable = usableMemoryBytes();
  // An unknown amount (0) gives the full 1 GiB; 2 GiB usable gives 512 MiB, and 8 GiB is capped at
  // 1 GiB.
  return usable == 0 ? kMost : std::min(kMost, usable / 4);
}

void ActionHistory::record(RecipeStep step, WindowState before) {
  actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(done_), actions_.end());
  actions_.push_back({std::move(step), false, std::move(before)});
  done_ = actions_.size();
  // With a very small budget this can drop even the state just recorded, and the action then
  // cannot be undone.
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
  // The slot held the state before the action and now takes the one after it, which redo will hand
  // back.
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

void ActionHistory::clear(std::shared_ptr<const Picture> loaded) {
  actions_.clear();
  done_ = 0;
  loaded_ = std::move(loaded);
}

Recipe ActionHistory::recipe() const {
  Recipe recipe;
  for (std::size_t index = 0; index < done_; ++index)
    if (actions_[index].succeeded) recipe.steps.push_back(actions_[index].step);
  return recipe;
}

std::size_t ActionHistory::undoSteps() const {
  std::size_t steps = 0;
  // Stops at the first done action without a state: with five done and the two oldest dropped, the
  // answer is 3.
  for (std::size_t index = done_; index > 0 && actions_[index - 1].state; --index) ++steps;
  return steps;
}

std::uint64_t ActionHistory::heldBytes() const {
  // Starting with the loaded picture in the set makes it count as already paid for.
  std::unordered_set<const Picture*> counted{loaded_.get()};
  std::uint64_t total = 0;
  for (const Action& action : actions_) {
    if (!action.state) continue;
    total += action.state->textBytes();
    for (const HeldPicture* held : {&action.state->displayed, &action.state->work})
      if (!held->whole() || counted.insert(held->whole().get()).second) total += held->bytes();
  }
  return total;
}

// With five actions of which three are done, the order is 0, 1, 2, 4, 3. The pointers hold only
// until actions_ changes.
std::vector<WindowState*> ActionHistory::statesOldestFirst() {
  std::vector<WindowState*> states;
  for (std::size_t index = 0; index < actions_.size(); ++index) {
    // Past the done ones, the farthest undone action first.
    const std::size_t at = index < done_ ? index : actions_.size() - 1 - (index - done_);
    if (actions_[at].state) states.push_back(&*actions_[at].state);
  }
  return states;
}

// Needs a loaded picture. All holders of a buffer switch together, since one left behind would
// keep the buffer alive and counted.
void ActionHistory::holdAsTables() {
  // Each buffer with every state picture that shares it, in the order the
  // buffers first appear.
  std::vector<std::pair<const Picture*, std::vector<HeldPicture*>>> buffers;
  for (WindowState* state : statesOldestFirst())
    for (HeldPicture* held : {&state->displayed, &state->work}) {
      const Picture* buffer = held->whole().get();
      if (buffer == nullptr || buffer == loaded_.get()) continue;
      auto found = std::find_if(buffers.begin(), buffers.end(),
                                [buffer](const auto& each) { return each.first == buffer; });
      if (found == buffers.end()) found = buffers.insert(buffers.end(), {buffer, {}});
      found->second.push_back(held);
    }
  for (auto& [buffer, holders] : buffers) {
    std::optional<HeldPicture::Tables> tables = HeldPicture::tablesBetween(*loaded_, *buffer);
    // No table fits when one value of the loaded picture leads to two results, so such a buffer
    // stays whole.
    if (!tables) continue;
    const auto shared = std::make_shared<const HeldPicture::Tables>(*tables);
    for (HeldPicture* held : holders) held->holdAsTables(loaded_, shared);
    if (heldBytes() <= budget_) return;
  }
}

void ActionHistory::fitBudget() {
  if (heldBytes() <= budget_) return;
  if (loaded_) holdAsTables();
  for (std::size_t index = 0; index < done_ && heldBytes() > budget_; ++index) {
    if (!actions_[index].state) continue;
    // Only the state goes; the action stays because the recipe still needs its step.
    actions_[index].state.reset();
    ++forgotten_;
  }
  while (actions_.size() > done_ && heldBytes() > budget_) {
    // An undone action goes entirely, from the far end, so the remaining redo steps stay an
    // unbroken run.
    actions_.pop_back();
    ++forgotten_;
  }
}

}  // namespace unveil
