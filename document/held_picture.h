#pragma once

// A picture the window's history keeps: shared with whoever else holds it,
// or, once memory runs short, as the loaded picture mapped through a table
// per channel. Every press maps each channel value through a table of its
// own, and finders, picks and restores change no pixel, so each picture
// after a run of presses that succeeded is the loaded picture through the
// tables the presses compose to: 768 bytes instead of the picture. A
// picture that is no such mapping (after a press that failed inside its
// pixel loop) stays whole.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "picture.h"

namespace unveil {

class HeldPicture {
 public:
  using Tables = std::array<std::array<std::uint8_t, 256>, 3>;

  HeldPicture() = default;
  explicit HeldPicture(std::shared_ptr<const Picture> whole) : whole_(std::move(whole)) {}

  bool empty() const { return !whole_ && !base_; }
  // The picture held whole (its buffer, shared), or null once it is held as
  // tables.
  const std::shared_ptr<const Picture>& whole() const { return whole_; }
  // Bytes this holds beyond what it shares with `base`.
  std::uint64_t bytes() const;

  // The picture: the shared one, or a new one made from the tables.
  std::shared_ptr<const Picture> picture() const;

  // The tables that map `base` to `picture`, channel by channel, when
  // there are such tables: the same size and layout, and every sample value
  // of `base` in a channel always becoming the same value.
  static std::optional<Tables> tablesBetween(const Picture& base, const Picture& picture);
  // From now on the picture is `base` through the tables.
  void holdAsTables(std::shared_ptr<const Picture> base, std::shared_ptr<const Tables> tables);

 private:
  std::shared_ptr<const Picture> whole_;
  std::shared_ptr<const Picture> base_;
  std::shared_ptr<const Tables> tables_;
};

}  // namespace unveil
