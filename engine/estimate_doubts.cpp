/*
 * Turns the figures of a press into warning sentences, working from the PressFacts alone and
 * keeping no state between calls. Tests per channel fill arrays of three flags, which pick the
 * channels named in the sentence and, for the point doubts, travel on in the doubt. The blocks run
 * in the order of DoubtKind, and that alone orders the result.
 */
#include "estimate_doubts.h"

#include "inversion.h"

namespace unveil {
namespace {

constexpr const char* kChannelNames[] = {"R", "G", "B"};

// "R", "R and B", "R, G and B".
std::string channelList(const std::array<bool, 3>& chosen) {
  std::vector<std::string> names;
  for (int channel = 0; channel < 3; ++channel) {
    if (chosen[static_cast<std::size_t>(channel)]) names.emplace_back(kChannelNames[channel]);
  }
  std::string text;
  for (std::size_t index = 0; index < names.size(); ++index) {
    // With three names, index 1 gets a comma (2 < 3) and index 2 gets "and"; with two, index 1
    // already gets "and".
    text += index == 0 ? "" : index + 1 < names.size() ? ", " : " and ";
    text += names[index];
  }
  return text;
}

bool any(const std::array<bool, 3>& flags) {
  return flags[0] || flags[1] || flags[2];
}

}  // namespace

std::string listedValues(const std::array<std::int32_t, 3>& values) {
  return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," +
         std::to_string(values[2]);
}

std::vector<EstimateDoubt> estimateDoubts(const PressFacts& press) {
  std::vector<EstimateDoubt> doubts;
  const std::string transparency = "transparency " + std::to_string(press.transparency) + " %";
  // Tested first, so that the next branch is left with 95 to 99 and a press gets at most one
  // transparency doubt.
  if (removesNothing(press.transparency)) {
    doubts.push_back({DoubtKind::NothingRemoved,
                      transparency + ": the estimate finds no layer to remove",
                      {},
                      {}});
  } else if (press.transparency >= kAlmostNothingRemoved) {
    doubts.push_back({DoubtKind::AlmostNothingRemoved,
                      transparency + ": the estimate removes almost nothing",
                      {},
                      {}});
  }
  std::array<bool, 3> notAbove{};
  // Equal points count too: white 120 over black 120 leaves no range between them.
  for (std::size_t channel = 0; channel < 3; ++channel)
    notAbove[channel] = press.white[channel] <= press.black[channel];
  if (any(notAbove)) {
    doubts.push_back({DoubtKind::WhiteNotAboveBlack,
                      "the white point " + listedValues(press.white) +
                          " is not above the black point " + listedValues(press.black) + " in " +
                          channelList(notAbove) + ": the points do not fit this picture",
                      notAbove, notAbove});
  }
  std::array<bool, 3> whiteAtEnd{};
  std::array<bool, 3> blackAtEnd{};
  for (std::size_t channel = 0; channel < 3; ++channel) {
    // A typed point never raises this doubt. The end is that of the picture's own depth, so 255 is
    // flagged at 8 bits but not at 16.
    whiteAtEnd[channel] = press.whiteMeasured && press.white[channel] >= press.channelMaximum;
    blackAtEnd[channel] = press.blackMeasured && press.black[channel] <= 0;
  }
  if (any(whiteAtEnd) || any(blackAtEnd)) {
    std::string where;
    if (any(whiteAtEnd)) {
      where = "the white point is " + std::to_string(press.channelMaximum) + " in " +
              channelList(whiteAtEnd);
    }
    // The std::string lets + join the pieces, since the conditional yields a plain character
    // pointer.
    if (any(blackAtEnd))
      where += (where.empty() ? "" : " and ") + std::string("the black point 0 in ") +
               channelList(blackAtEnd);
    doubts.push_back({DoubtKind::PointAtChannelEnd,
                      where + ", the end of the range, where a few clipped pixels decide it",
                      whiteAtEnd, blackAtEnd});
  }
  return doubts;
}

}  // namespace unveil
