#pragma once

// The three picture slots of the window: Image1 displayed, Image2 loaded,
// Image3 work. Each slot owns its picture. A copy between slots gives the
// destination an equal, independent picture. The window listens for changes
// of Image1 to repaint; everything else (engine, tests, the command-line
// program) uses the slots as plain objects.

#include <array>
#include <functional>

#include "picture.h"

namespace unveil {

enum class Slot { Image1 = 0, Image2 = 1, Image3 = 2 };

class PictureSlots {
 public:
  // All three slots hold copies of the picture.
  explicit PictureSlots(const Picture& initial);

  const Picture& picture(Slot slot) const { return pictures_[index(slot)]; }
  // For pixel writes. Writes into Image1 through this reference are not
  // announced; the engine only writes Image3.
  Picture& picture(Slot slot) { return pictures_[index(slot)]; }

  // destination := a copy of source's picture.
  void copy(Slot destination, Slot source);
  // slot := picture.
  void assign(Slot slot, Picture picture);

  // Called after every change of Image1's picture through copy or assign.
  void setDisplayListener(std::function<void()> listener) {
    displayListener_ = std::move(listener);
  }

 private:
  static std::size_t index(Slot slot) { return static_cast<std::size_t>(slot); }
  void announce(Slot changed);

  std::array<Picture, 3> pictures_;
  std::function<void()> displayListener_;
};

}  // namespace unveil
