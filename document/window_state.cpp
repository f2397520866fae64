/*
 * Gathers what an action may change into one state and writes it back later. The two directions
 * mirror each other: the work picture is stored only when Image3 has a buffer of its own, and on
 * restore an empty one stands for the displayed picture.
 */
#include "window_state.h"

namespace unveil {

WindowState WindowState::of(const PictureSlots& pictures, const TextFields& fields,
                            const Swatches& swatches, const TypedFields& typed) {
  WindowState state;
  state.displayed = HeldPicture(pictures.shared(Slot::Image1));
  // Slots that were copied into one another share a buffer.
  if (pictures.shared(Slot::Image3) != pictures.shared(Slot::Image1))
    state.work = HeldPicture(pictures.shared(Slot::Image3));
  // Field numbers start at 1 and array places at 0, so field 1 goes to fields[0].
  for (int number = 1; number <= kFieldCount; ++number)
    state.fields[static_cast<std::size_t>(number - 1)] = fields.text(static_cast<Field>(number));
  state.swatches = {swatches.fillColor(Swatch::Shape1), swatches.fillColor(Swatch::Shape2)};
  state.typed = typed;
  return state;
}

void WindowState::restore(PictureSlots& pictures, TextFields& fields, Swatches& swatches,
                          TypedFields& typed) const {
  std::shared_ptr<const Picture> shown = displayed.picture();
  // Image3 is assigned first because it may need shown too, which the next line moves away.
  pictures.assign(Slot::Image3, work.empty() ? shown : work.picture());
  pictures.assign(Slot::Image1, std::move(shown));
  for (int number = 1; number <= kFieldCount; ++number)
    fields.setText(static_cast<Field>(number), this->fields[static_cast<std::size_t>(number - 1)]);
  swatches.setFillColor(Swatch::Shape1, this->swatches[0]);
  swatches.setFillColor(Swatch::Shape2, this->swatches[1]);
  typed = this->typed;
}

std::uint64_t WindowState::textBytes() const {
  std::uint64_t total = 0;
  for (const std::string& text : fields) total += text.size();
  return total;
}

}  // namespace unveil
