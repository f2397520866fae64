/*
 * Finds a white and a black point from square blocks, each side with its own block size, and can
 * leave out blocks holding clipped pixels. include gathers each row once per white block and adds
 * that part to both sides; when a side has its full count of rows, closeBlockRow folds its blocks
 * into the side's point and clear readies them for the next. Each point is tracked over the kept
 * blocks and over all of them, since only at the end is it known whether any was kept.
 */
#include "block_points.h"

#include <algorithm>
#include <type_traits>

#include "sample_walk.h"

namespace unveil {

// sideOf reads maximum_, so that member must stay declared before white_ and black_: members are
// initialised in the order of their declaration.
BlockPoints::BlockPoints(const BlockRule& rule, std::int32_t channelMaximum)
    : rule_(rule),
      maximum_(channelMaximum),
      white_(sideOf(true, rule.whiteSide)),
      black_(sideOf(false, rule.blackSide)) {}

BlockPoints::Side BlockPoints::sideOf(bool white, std::int32_t blockSide) const {
  Side side{white, blockSide, {}, 0, {}};
  // The value that any sample can replace: 0 under std::max for the white, the maximum under
  // std::min for the black.
  const std::int32_t start = white ? 0 : maximum_;
  side.point.kept.fill(start);
  side.point.all.fill(start);
  return side;
}

void BlockPoints::clear(Side& side) const {
  Block empty;
  // Without this, std::min would hold low at the 0 it is made with.
  empty.low.fill(maximum_);
  std::fill(side.blocks.begin(), side.blocks.end(), empty);
  side.rows = 0;
}

void BlockPoints::include(const BandView& rows) {
  if (width_ == 0) {
    width_ = rows.width;
    for (Side* side : {&white_, &black_}) {
      side->blocks.resize(
          static_cast<std::size_t>((width_ + side->blockSide - 1) / side->blockSide));
      clear(*side);
    }
  }
  const auto whiteSide = static_cast<std::size_t>(white_.blockSide);
  // With sides of 8 and 16 this is 2, so white blocks 4 and 5 both add to black block 2. A black
  // side that is no multiple of the white one would put samples in the wrong block.
  const std::size_t whitePerBlack = static_cast<std::size_t>(black_.blockSide) / whiteSide;
  const std::int32_t maximum = maximum_;
  // clippedPixels carries its value in its type, so the loop for rules that do not need the test
  // is compiled without it.
  const auto measure = [&](const auto& band, auto clippedPixels) {
    for (const auto run : band) {
      for (std::size_t block = 0; block < white_.blocks.size(); ++block) {
        const std::size_t first = block * whiteSide;
        const std::size_t end = std::min(first + whiteSide, run.pixels);
        // A row's part of the block, gathered apart so that it stays in
        // registers.
        Block part;
        part.low.fill(maximum);
        for (std::size_t x = first; x < end; ++x) {
          int atZero = 0;
          int atMaximum = 0;
          for (int channel = 0; channel < 3; ++channel) {
            const std::int32_t value = run.value(x, channel);
            part.sum[channel] += static_cast<std::uint64_t>(value);
            part.low[channel] = std::min(part.low[channel], value);
            part.high[channel] = std::max(part.high[channel], value);
            if constexpr (clippedPixels) {
              atZero += value == 0;
              atMaximum += value == maximum;
            }
          }
          if constexpr (clippedPixels) part.clippedPixel |= (atZero == 3) | (atMaximum == 3);
        }
        for (Block* into : {&white_.blocks[block], &black_.blocks[block / whitePerBlack]}) {
          for (int channel = 0; channel < 3; ++channel) {
            into->sum[channel] += part.sum[channel];
            into->low[channel] = std::min(into->low[channel], part.low[channel]);
            into->high[channel] = std::max(into->high[channel], part.high[channel]);
          }
          into->clippedPixel = into->clippedPixel || part.clippedPixel;
        }
      }
      for (Side* side : {&white_, &black_}) {
        // The sides close independently: with 8 and 16, the white closes twice for each time the
        // black does.
        if (++side->rows == side->blockSide) {
          closeBlockRow(*side, side->point);
          clear(*side);
        }
      }
    }
  };
  // Only a rule that leaves out pixels clipped in every channel looks for
  // them.
  walkSamples(rows, 0, width_, [&](const auto& band) {
    if (rule_.leftOut == ClippedBlocks::EveryChannel) {
      measure(band, std::true_type{});
    } else {
      measure(band, std::false_type{});
    }
  });
}

void BlockPoints::closeBlockRow(const Side& side, SidePoint& point) const {
  for (std::size_t index = 0; index < side.blocks.size(); ++index) {
    const Block& block = side.blocks[index];
    const std::int32_t blockWidth = std::min<std::int32_t>(
        side.blockSide, width_ - static_cast<std::int32_t>(index) * side.blockSide);
    const std::uint64_t pixels = static_cast<std::uint64_t>(blockWidth) * side.rows;
    const bool kept = !leftOut(block);
    point.anyKept = point.anyKept || kept;
    for (int channel = 0; channel < 3; ++channel) {
      std::int32_t value = side.white ? block.high[channel] : block.low[channel];
      if (rule_.means)
        value = static_cast<std::int32_t>((2 * block.sum[channel] + pixels) / (2 * pixels));
      if (side.white) {
        point.all[channel] = std::max(point.all[channel], value);
        if (kept) point.kept[channel] = std::max(point.kept[channel], value);
      } else {
        point.all[channel] = std::min(point.all[channel], value);
        if (kept) point.kept[channel] = std::min(point.kept[channel], value);
      }
    }
  }
}

bool BlockPoints::leftOut(const Block& block) const {
  switch (rule_.leftOut) {
    case ClippedBlocks::Kept:
      return false;
    case ClippedBlocks::AnyChannel:
      for (int channel = 0; channel < 3; ++channel) {
        // The extremes are enough to tell: some sample is at 0 exactly when the lowest is, and
        // likewise at the maximum.
        if (block.low[channel] == 0 || block.high[channel] == maximum_) return true;
      }
      return false;
    case ClippedBlocks::EveryChannel:
      return block.clippedPixel;
  }
  return false;
}

FoundPoints BlockPoints::points() const {
  // The last block rows, cut by the bottom edge.
  SidePoint white = white_.point;
  SidePoint black = black_.point;
  // Folded into the copies, so points can be asked for between bands. With no rows included, the
  // white stays 0 and the black the maximum.
  if (white_.rows > 0) closeBlockRow(white_, white);
  if (black_.rows > 0) closeBlockRow(black_, black);
  return {white.point(), black.point()};
}

}  // namespace unveil
