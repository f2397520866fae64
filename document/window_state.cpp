#include "window_state.h"

namespace unveil {
namespace {

std::uint64_t pictureBytes(const Picture& picture) {
  return static_cast<std::uint64_t>(picture.width()) *
         static_cast<std::uint64_t>(picture.height()) * picture.bytesPerPixel();
}

}  // namespace

WindowState WindowState::of(const PictureSlots& pictures, const TextFields& fields,
                            const Swatches& swatches, const TypedFields& typed) {
  WindowState state;
  state.displayed = pictures.picture(Slot::Image1);
  if (!(pictures.picture(Slot::Image3) == state.displayed))
    state.work = pictures.picture(Slot::Image3);
  for (int number = 1; number <= kFieldCount; ++number)
    state.fields[static_cast<std::size_t>(number - 1)] = fields.text(static_cast<Field>(number));
  state.swatches = {swatches.fillColor(Swatch::Shape1), swatches.fillColor(Swatch::Shape2)};
  state.typed = typed;
  return state;
}

void WindowState::restore(PictureSlots& pictures, TextFields& fields, Swatches& swatches,
                          TypedFields& typed) const {
  pictures.assign(Slot::Image3, work ? *work : displayed);
  pictures.assign(Slot::Image1, displayed);
  for (int number = 1; number <= kFieldCount; ++number)
    fields.setText(static_cast<Field>(number), this->fields[static_cast<std::size_t>(number - 1)]);
  swatches.setFillColor(Swatch::Shape1, this->swatches[0]);
  swatches.setFillColor(Swatch::Shape2, this->swatches[1]);
  typed = this->typed;
}

std::uint64_t WindowState::bytes() const {
  std::uint64_t total = pictureBytes(displayed) + (work ? pictureBytes(*work) : 0);
  for (const std::string& text : fields) total += text.size();
  return total;
}

}  // namespace unveil
