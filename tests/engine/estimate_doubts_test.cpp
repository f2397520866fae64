// The doubts a press's estimate raises: almost nothing removed from 95 %,
// nothing from 100 %, a white point not above the black one (which channels),
// and measured points at the ends of the range (typed ones are the user's).

#include "estimate_doubts.h"

#include <gtest/gtest.h>

#include <vector>

namespace unveil {
namespace {

// Feeds estimateDoubts hand-written facts of a press and compares the texts it returns with the
// expected list. Whole lists are compared, so an extra, missing or reordered doubt fails a case
// just as wrong wording does. The cases sit close to the limits: 94 % raises nothing while 95 %
// does, and a channel with equal points, 30 and 30, already counts as not above. The two flags
// tell for white and black whether the point was measured, which decides if a value at the end of
// the range is reported.
TEST(EstimateDoubts, EachFactOnceInItsOwnWords) {
  const struct {
    const char* name;
    // The last number is the top of the range, which depends on the bit depth: with 65535 there, a
    // measured white of 255 in G passes without a doubt, while 65535 in R raises one.
    PressFacts press;
    std::vector<std::string> expected;
  } cases[] = {
      {"a clear estimate", {{230, 220, 210}, {20, 30, 40}, true, true, 40, 255}, {}},
      {"94 % is a result", {{230, 220, 210}, {20, 30, 40}, true, true, 94, 255}, {}},
      {"95 %",
       {{230, 220, 210}, {20, 30, 40}, true, true, 95, 255},
       {"transparency 95 %: the estimate removes almost nothing"}},
      {"100 %",
       {{230, 220, 210}, {20, 30, 40}, true, true, 100, 255},
       {"transparency 100 %: the estimate finds no layer to remove"}},
      {"a card's recipe on a photograph without the card",
       {{27, 40, 9}, {31, 42, 10}, true, true, 40, 255},
       {"the white point 27,40,9 is not above the black point 31,42,10 in R, G and B: the "
        "points do not fit this picture"}},
      {"equal in one channel",
       {{200, 30, 200}, {20, 30, 40}, false, false, 50, 255},
       {"the white point 200,30,200 is not above the black point 20,30,40 in G: the points do "
        "not fit this picture"}},
      {"found points at the ends",
       {{255, 200, 255}, {0, 10, 20}, true, true, 60, 255},
       {"the white point is 255 in R and B and the black point 0 in R, the end of the range, "
        "where a few clipped pixels decide it"}},
      {"typed points at the ends are the user's",
       {{255, 255, 255}, {0, 0, 0}, false, false, 60, 255},
       {}},
      {"at 16 bits the end is 65535",
       {{65535, 255, 300}, {9, 8, 7}, true, false, 60, 65535},
       {"the white point is 65535 in R, the end of the range, where a few clipped pixels "
        "decide it"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    for (const EstimateDoubt& doubt : estimateDoubts(c.press)) texts.push_back(doubt.text);
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace unveil
