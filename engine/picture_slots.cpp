#include "picture_slots.h"

namespace unveil {

PictureSlots::PictureSlots(const Picture& initial) : pictures_{initial, initial, initial} {}

void PictureSlots::copy(Slot destination, Slot source) {
  if (destination != source) pictures_[index(destination)] = pictures_[index(source)];
  announce(destination);
}

void PictureSlots::assign(Slot slot, Picture picture) {
  pictures_[index(slot)] = std::move(picture);
  announce(slot);
}

void PictureSlots::announce(Slot changed) {
  if (changed == Slot::Image1 && displayListener_) displayListener_();
}

}  // namespace unveil
