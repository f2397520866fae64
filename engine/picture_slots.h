#pragma once

// The three picture slots of the window: Image1 displayed, Image2 loaded,
// Image3 work. A copy between slots gives the destination an equal picture;
// the slots share one immutable buffer until one of them is written
// (`writable`), so a copy costs nothing and the window's history can keep a
// slot's picture without copying it. The window listens for changes of
// Image1 to repaint; everything else (engine, tests, the command-line
// program) uses the slots as plain objects.

#include <array>
#include <functional>
#include <memory>

#include "picture.h"

namespace unveil {

enum class Slot { Image1 = 0, Image2 = 1, Image3 = 2 };

class PictureSlots {
 public:
  // All three slots hold the picture.
  explicit PictureSlots(const Picture& initial);

  const Picture& picture(Slot slot) const { return *pictures_[index(slot)]; }
  // The slot's picture, shared: it never changes while anyone holds it.
  std::shared_ptr<const Picture> shared(Slot slot) const { return pictures_[index(slot)]; }
  // For pixel writes: the slot's own picture, copied first when it is
  // shared or was handed in as a shared picture. Writes into Image1 through this reference are not
  // announced; the engine only writes Image3.
  Picture& writable(Slot slot);

  // destination := source's picture.
  void copy(Slot destination, Slot source);
  // slot := picture.
  void assign(Slot slot, Picture picture);
  void assign(Slot slot, std::shared_ptr<const Picture> picture);

  // Called after every change of Image1's picture through copy or assign.
  void setDisplayListener(std::function<void()> listener) {
    displayListener_ = std::move(listener);
  }

 private:
  static std::size_t index(Slot slot) { return static_cast<std::size_t>(slot); }
  void announce(Slot changed);

  // Written only through `writable`, which owns its buffer alone first.
  std::array<std::shared_ptr<const Picture>, 3> pictures_;
  // Whether the slots made the slot's picture themselves, as an object
  // that may be written; a picture handed in may be a const object.
  std::array<bool, 3> ownMade_{};
  std::function<void()> displayListener_;
};

}  // namespace unveil
