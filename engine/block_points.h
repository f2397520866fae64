#pragma once

// The white and black points of a picture seen through the square blocks it
// divides into, counted from its top-left corner as a block codec counts
// them (blocks cut by the right or bottom edge are measured over the pixels
// they have). Per channel, the white is the largest of the blocks' values and
// the black the smallest, where a block's value is its mean (a lossy codec
// keeps each block's mean and spends its error, the ringing beside a hard
// edge, on the detail within) or its own largest and smallest sample (a
// lossless file's pixels are what the scene gave). The white may be measured
// on smaller blocks than the black.
//
// Blocks that hold a clipped pixel may be left out: a light, a glint, a dead
// pixel or a black border that the camera clipped is not the scene's white or
// black under the layer, and a handful of them would otherwise decide the
// points. Where every block of a side holds one, that side is measured over
// all the blocks. Rows are measured in order, a band at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "band_layout.h"
#include "point_finder.h"

namespace unveil {

// Which blocks a clipped pixel leaves out.
enum class ClippedBlocks {
  Kept,
  // Those holding a sample at 0 or at the maximum in any channel.
  AnyChannel,
  // Those holding a pixel at 0 in every channel or at the maximum in every
  // channel.
  EveryChannel,
};

struct BlockRule {
  // Sides of the square blocks the white and the black are measured on;
  // blackSide is a multiple of whiteSide.
  std::int32_t whiteSide = 8;
  std::int32_t blackSide = 8;
  // A block's value: its mean, or else its largest sample for the white and
  // its smallest for the black.
  bool means = true;
  ClippedBlocks leftOut = ClippedBlocks::Kept;
};

class BlockPoints {
 public:
  BlockPoints(const BlockRule& rule, std::int32_t channelMaximum);

  // The next rows of the picture, each band as wide as the first.
  void include(const BandView& rows);
  // Each mean rounded to the nearest value, halves upward.
  FoundPoints points() const;

  // What a block holds so far, per channel.
  struct Block {
    std::array<std::uint64_t, 3> sum{};
    std::array<std::int32_t, 3> low{};
    std::array<std::int32_t, 3> high{};
    // A pixel at 0 or at the maximum in every channel.
    bool clippedPixel = false;
  };

 private:
  // A side's point over the blocks kept, and over all of them.
  struct SidePoint {
    std::array<std::int32_t, 3> kept;
    std::array<std::int32_t, 3> all;
    bool anyKept = false;
    std::array<std::int32_t, 3> point() const { return anyKept ? kept : all; }
  };
  // The white's or the black's blocks across the picture over the rows so
  // far of their block row, and its point over the block rows closed.
  struct Side {
    bool white;
    std::int32_t blockSide;
    std::vector<Block> blocks;
    std::int32_t rows;
    SidePoint point;
  };

  Side sideOf(bool white, std::int32_t blockSide) const;
  void clear(Side& side) const;
  // Folds the side's block row into the point.
  void closeBlockRow(const Side& side, SidePoint& point) const;
  bool leftOut(const Block& block) const;

  BlockRule rule_;
  std::int32_t maximum_;
  std::int32_t width_ = 0;
  Side white_;
  Side black_;
};

}  // namespace unveil
