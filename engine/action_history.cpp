/*
 * Keeps whole window states in two queues, one for undo and one for redo, within a budget of
 * bytes. Going back or forward takes a state from one queue and puts the current one into the
 * other. The budget is applied after every state that is added, so the queues may shrink at any
 * such call.
 */
#include "action_history.h"

#include <algorithm>

#include "memory_size.h"

namespace unveil {
namespace {

// Widened before multiplying: 40000 × 30000 pixels of 3 bytes make 3.6 billion, more than a signed
// 32-bit number holds.
std::uint64_t pictureBytes(const Picture& picture) {
  return static_cast<std::uint64_t>(picture.width()) *
         static_cast<std::uint64_t>(picture.height()) * picture.bytesPerPixel();
}

}  // namespace

WindowState WindowState::of(const PictureSlots& pictures, const TextFields& fields,
                            const Swatches& swatches) {
  WindowState state{pictures.picture(Slot::Image1), std::nullopt, {}, {}};
  if (!(pictures.picture(Slot::Image3) == state.displayed))
    state.work = pictures.picture(Slot::Image3);
  for (int number = 1; number <= kFieldCount; ++number)
    state.fields[static_cast<std::size_t>(number - 1)] = fields.text(static_cast<Field>(number));
  state.swatches = {swatches.fillColor(Swatch::Shape1), swatches.fillColor(Swatch::Shape2)};
  return state;
}

void WindowState::restore(PictureSlots& pictures, TextFields& fields, Swatches& swatches) const {
  // A missing work picture means it was equal to the displayed one when the state was taken.
  pictures.assign(Slot::Image3, work ? *work : displayed);
  pictures.assign(Slot::Image1, displayed);
  for (int number = 1; number <= kFieldCount; ++number)
    fields.setText(static_cast<Field>(number), this->fields[static_cast<std::size_t>(number - 1)]);
  swatches.setFillColor(Swatch::Shape1, this->swatches[0]);
  swatches.setFillColor(Swatch::Shape2, this->swatches[1]);
}

std::uint64_t WindowState::bytes() const {
  std::uint64_t total = pictureBytes(displayed) + (work ? pictureBytes(*work) : 0);
  for (const std::string& text : fields) total += text.size();
  return total;
}

ActionHistory::ActionHistory(std::uint64_t budgetBytes) : budget_(budgetBytes) {}

std::uint64_t ActionHistory::defaultBudget() {
  constexpr std::uint64_t kMost = std::uint64_t{1} << 30;
  const std::uint64_t usable = usableMemoryBytes();
  // A size of 0 gives the full 1 GiB. Otherwise 2 GiB of usable memory gives 512 MiB, and from 4
  // GiB up the limit of 1 GiB holds.
  return usable == 0 ? kMost : std::min(kMost, usable / 4);
}

void ActionHistory::record(WindowState before) {
  redo_.clear();
  undo_.push_back(std::move(before));
  fitBudget();
}

std::optional<WindowState> ActionHistory::undo(WindowState current) {
  if (undo_.empty()) return std::nullopt;
  // The newest undo step is at the back and the nearest redo step at the front. The step is taken
  // out before fitBudget runs, so it is neither counted nor dropped.
  WindowState previous = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_front(std::move(current));
  fitBudget();
  return previous;
}

std::optional<WindowState> ActionHistory::redo(WindowState current) {
  if (redo_.empty()) return std::nullopt;
  WindowState next = std::move(redo_.front());
  redo_.pop_front();
  undo_.push_back(std::move(current));
  fitBudget();
  return next;
}

void ActionHistory::clear() {
  undo_.clear();
  redo_.clear();
}

// The total is counted again after each drop. With a budget of 200, two undo states of 80 and one
// redo state of 80 make 240; dropping the oldest undo state leaves 160 and the redo state stays. A
// single state larger than the budget is dropped as well.
void ActionHistory::fitBudget() {
  const auto total = [this] {
    std::uint64_t bytes = 0;
    for (const auto* steps : {&undo_, &redo_})
      for (const WindowState& state : *steps) bytes += state.bytes();
    return bytes;
  };
  while (total() > budget_ && !undo_.empty()) undo_.pop_front();
  while (total() > budget_ && !redo_.empty()) redo_.pop_back();
}

}  // namespace unveil
