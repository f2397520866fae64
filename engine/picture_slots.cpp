#include "picture_slots.h"

namespace unveil {

PictureSlots::PictureSlots(const Picture& initial) {
  pictures_.fill(std::make_shared<Picture>(initial));
  ownMade_.fill(true);
}

Picture& PictureSlots::writable(Slot slot) {
  std::shared_ptr<const Picture>& held = pictures_[index(slot)];
  if (held.use_count() > 1 || !ownMade_[index(slot)]) {
    held = std::make_shared<Picture>(*held);
    ownMade_[index(slot)] = true;
  }
  // The slots made this picture as a writable object and no one else
  // holds it, so writing it changes no other holder's picture.
  return const_cast<Picture&>(*held);
}

void PictureSlots::copy(Slot destination, Slot source) {
  if (destination != source) {
    pictures_[index(destination)] = pictures_[index(source)];
    ownMade_[index(destination)] = ownMade_[index(source)];
  }
  announce(destination);
}

void PictureSlots::assign(Slot slot, Picture picture) {
  pictures_[index(slot)] = std::make_shared<Picture>(std::move(picture));
  ownMade_[index(slot)] = true;
  announce(slot);
}

void PictureSlots::assign(Slot slot, std::shared_ptr<const Picture> picture) {
  pictures_[index(slot)] = std::move(picture);
  ownMade_[index(slot)] = false;
  announce(slot);
}

void PictureSlots::announce(Slot changed) {
  if (changed == Slot::Image1 && displayListener_) displayListener_();
}

}  // namespace unveil
