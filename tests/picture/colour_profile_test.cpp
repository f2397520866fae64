/*
 * Checks three uses of a colour profile's bytes: recognising sRGB, sampling the tone curves, and
 * failing with a message that tells the user what to do instead. Fixture profiles supply the
 * input, and bytes that are no profile show the contrast: isSrgbProfile answers false for them,
 * while sampleToneCurves throws ColourProfileFailure.
 */
#include "colour_profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metadata_fixtures.h"

namespace unveil {
namespace {

using testing::FixtureProfile;
using testing::fixtureProfile;

TEST(ColourProfile, TellsSrgbFromOtherProfiles) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    bool srgb;
  } cases[] = {
      {"parametric sRGB", fixtureProfile(FixtureProfile::Srgb), true},
      {"sRGB with a table", fixtureProfile(FixtureProfile::LargeSrgb), true},
      {"wide gamut, gamma 2.2", fixtureProfile(FixtureProfile::WideGamut), false},
      {"lookup tables", fixtureProfile(FixtureProfile::LookupTable), false},
      {"not a profile", {'n', 'o', 'p', 'e'}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSrgbProfile(c.profile), c.srgb) << c.name;
}

TEST(ColourProfile, SamplesEachChannelsCurveFromZeroToOne) {
  // 255 * 4 = 1020 intervals give 1021 samples with both ends included, which puts sample 510 at
  // an input of exactly 0.5.
  const auto curves = sampleToneCurves(fixtureProfile(FixtureProfile::WideGamut), 255 * 4);
  for (const std::vector<double>& samples : curves) {
    ASSERT_EQ(samples.size(), 255u * 4 + 1);
    EXPECT_EQ(samples.front(), 0.0);
    EXPECT_NEAR(samples.back(), 1.0, 1e-6);
    // Gamma 2.2 at the middle, within the float precision Little CMS gives.
    EXPECT_NEAR(samples[510], std::pow(0.5, 2.2), 1e-5);
  }
}

TEST(ColourProfile, ProfilesWithoutToneCurvesFailSayingWhy) {
  // This ending is shared by all the messages below. As it is a plain pointer, each text before it
  // is made a std::string so that + can join them.
  const char* const advice = "。--curve srgb か --curve measured を使ってください";
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    std::string message;
  } cases[] = {
      {"lookup tables", fixtureProfile(FixtureProfile::LookupTable),
       std::string("カラープロファイルにトーンカーブ (rTRC, gTRC, bTRC または kTRC) がありません "
                   "(ルックアップテーブルのプロファイルです)") +
           advice},
      {"not a profile", {1, 2, 3}, std::string("カラープロファイルを読み取れません") + advice},
  };
  for (const auto& c : cases) {
    try {
      sampleToneCurves(c.profile, 255);
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const ColourProfileFailure& failure) {
      // The expected message is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(failure.what(), c.message) << c.name;
    }
  }
  EXPECT_EQ(std::string(noColourProfileFailure().what()),
            std::string("画像にカラープロファイルがありません") + advice);
}

}  // namespace
}  // namespace unveil
