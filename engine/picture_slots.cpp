#include "picture_slots.h"

namespace unveil {

PictureSlots::PictureSlots(const Picture& initial) {
  pictures_.fill(std::make_shared<const Picture>(initial));
}

Picture& PictureSlots::writable(Slot slot) {
  std::shared_ptr<const Picture>& held = pictures_[index(slot)];
  if (held.use_count() > 1) held = std::make_shared<const Picture>(*held);
  // No one else holds the buffer, so writing it changes no other holder's
  // picture.
  return const_cast<Picture&>(*held);
}

void PictureSlots::copy(Slot destination, Slot source) {
  if (destination != source) pictures_[index(destination)] = pictures_[index(source)];
  announce(destination);
}

void PictureSlots::assign(Slot slot, Picture picture) {
  assign(slot, std::make_shared<const Picture>(std::move(picture)));
}

void PictureSlots::assign(Slot slot, std::shared_ptr<const Picture> picture) {
  pictures_[index(slot)] = std::move(picture);
  announce(slot);
}

void PictureSlots::announce(Slot changed) {
  if (changed == Slot::Image1 && displayListener_) displayListener_();
}

}  // namespace unveil
