/*
 * Checks the colour profile functions on fixture profiles built in memory, without opening a
 * picture. The same bytes can meet three answers: isSrgbProfile gives a plain yes or no,
 * fitOfProfile gives a verdict with the two colour spaces, and sampleToneCurves gives one curve a
 * channel or throws ColourProfileFailure. The number of colour channels passed in stands for the
 * picture, so one profile can fit or clash depending on that number alone. Each test walks a table
 * of cases and prints the case's name on failure.
 */
#include "colour_profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metadata_fixtures.h"

namespace unveil {
namespace {

using testing::FixtureProfile;
using testing::fixtureProfile;

// The answer depends on what the profile describes, not on how it is stored: a formula, tables of
// different sizes and a grey profile with the same curve all count as sRGB. Bytes that are no
// profile give false and must not throw.
TEST(ColourProfile, TellsSrgbFromOtherProfiles) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    bool srgb;
  } cases[] = {
      {"parametric sRGB", fixtureProfile(FixtureProfile::Srgb), true},
      {"sRGB with a table", fixtureProfile(FixtureProfile::LargeSrgb), true},
      {"wide gamut, gamma 2.2", fixtureProfile(FixtureProfile::WideGamut), false},
      {"sRGB, tables of 1024", fixtureProfile(FixtureProfile::SrgbTable1024), true},
      {"grey with the sRGB curve", fixtureProfile(FixtureProfile::GreySrgb), true},
      {"lookup tables", fixtureProfile(FixtureProfile::LookupTable), false},
      {"Lab", fixtureProfile(FixtureProfile::Lab), false},
      {"CMYK", fixtureProfile(FixtureProfile::Cmyk), false},
      {"not a profile", {'n', 'o', 'p', 'e'}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSrgbProfile(c.profile), c.srgb) << c.name;
}

TEST(ColourProfile, SamplesEachChannelsCurveFromZeroToOne) {
  // The last argument counts intervals, not samples: 255 * 4 = 1020 intervals need 1021 samples,
  // and sample 510 falls exactly on an input of 0.5.
  const auto curves = sampleToneCurves(fixtureProfile(FixtureProfile::WideGamut), 3, 255 * 4);
  for (const std::vector<double>& samples : curves) {
    ASSERT_EQ(samples.size(), 255u * 4 + 1);
    EXPECT_EQ(samples.front(), 0.0);
    EXPECT_NEAR(samples.back(), 1.0, 1e-6);
    // Gamma 2.2 at the middle, within the float precision Little CMS gives.
    EXPECT_NEAR(samples[510], std::pow(0.5, 2.2), 1e-5);
  }
}

// A table's entries are the curve: Little CMS's own evaluation rounds to
// 16 bits, which in the shadows is 13 sixteen-bit codes of the sRGB curve.
TEST(ColourProfile, TablesGiveTheirOwnEntries) {
  const struct {
    const char* name;
    FixtureProfile profile;
    int colourChannels;
    std::size_t entries;
  } cases[] = {
      {"sRGB, 30000 entries", FixtureProfile::LargeSrgb, 3, 30000},
      {"sRGB, 1024 entries", FixtureProfile::SrgbTable1024, 3, 1024},
      {"grey, 4096 entries", FixtureProfile::GreySrgb, 1, 4096},
  };
  for (const auto& c : cases) {
    // The 255 intervals asked for do not set the size here. A curve stored as a table comes back
    // with its own entries, so the first case expects 30000 values and not 256.
    const auto curves = sampleToneCurves(fixtureProfile(c.profile), c.colourChannels, 255);
    const std::vector<double>& red = curves[0];
    ASSERT_EQ(red.size(), c.entries) << c.name;
    for (std::size_t i = 0; i < red.size(); ++i) {
      // Dividing by the size less one puts the first entry at 0 and the last at exactly 1.
      const double x = static_cast<double>(i) / (red.size() - 1);
      const double srgb = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
      // Both sides are a whole number divided by 65535, so exact equality holds. With 1024
      // entries, entry 1 has x = 1/1023, the linear part gives about 4.96 sixteen-bit codes, and
      // the expected value is 5/65535. ASSERT stops at the first wrong entry instead of reporting
      // thousands.
      ASSERT_EQ(red[i], std::round(srgb * 65535) / 65535) << c.name << ", entry " << i;
    }
  }
}

TEST(ColourProfile, TellsWhetherAProfileDescribesThePicture) {
  using Verdict = ProfileFit::Verdict;
  // Half of a real profile starts with genuine profile bytes, which tests a different failure from
  // bytes that are wrong from the start.
  std::vector<std::uint8_t> cut = fixtureProfile(FixtureProfile::LargeSrgb);
  cut.resize(cut.size() / 2);
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    int colourChannels;
    Verdict verdict;
    std::string profileSpace;
    std::string pictureSpace;
  } cases[] = {
      {"RGB on RGB", fixtureProfile(FixtureProfile::WideGamut), 3, Verdict::Describes, "", ""},
      {"lookup tables on RGB", fixtureProfile(FixtureProfile::LookupTable), 3, Verdict::Describes,
       "", ""},
      {"grey on grey", fixtureProfile(FixtureProfile::GreySrgb), 1, Verdict::Describes, "", ""},
      {"grey on RGB", fixtureProfile(FixtureProfile::GreySrgb), 3, Verdict::OtherColourSpace,
       "grey", "RGB"},
      {"RGB on grey", fixtureProfile(FixtureProfile::Srgb), 1, Verdict::OtherColourSpace, "RGB",
       "grey"},
      {"CMYK on RGB", fixtureProfile(FixtureProfile::Cmyk), 3, Verdict::OtherColourSpace, "CMYK",
       "RGB"},
      {"Lab on RGB", fixtureProfile(FixtureProfile::Lab), 3, Verdict::OtherColourSpace, "Lab",
       "RGB"},
      {"cut in half", cut, 3, Verdict::Unreadable, "", ""},
      {"not a profile", {'n', 'o', 'p', 'e'}, 3, Verdict::Unreadable, "", ""},
      {"no bytes", {}, 3, Verdict::Unreadable, "", ""},
  };
  for (const auto& c : cases) {
    const ProfileFit fit = fitOfProfile(c.profile, c.colourChannels);
    EXPECT_EQ(fit.verdict, c.verdict) << c.name;
    // The two names are filled in only for OtherColourSpace; the cases with the other verdicts
    // expect both to be empty.
    EXPECT_EQ(fit.profileSpace, c.profileSpace) << c.name;
    EXPECT_EQ(fit.pictureSpace, c.pictureSpace) << c.name;
  }
}

TEST(ColourProfile, ProfilesWithoutToneCurvesFailSayingWhy) {
  const std::string advice = "。--curve srgb か --curve measured を使ってください";
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    std::string message;
    int colourChannels;
  } cases[] = {
      {"lookup tables", fixtureProfile(FixtureProfile::LookupTable),
       std::string("カラープロファイルにトーンカーブ (rTRC, gTRC, bTRC または kTRC) がありません "
                   "(ルックアップテーブルのプロファイルです)") +
           advice,
       3},
      {"not a profile", {1, 2, 3}, std::string("カラープロファイルを読み取れません") + advice, 3},
      {"CMYK on RGB", fixtureProfile(FixtureProfile::Cmyk),
       "カラープロファイルは CMYK の画像のもので、RGB の画像のものではありません" + advice, 3},
      {"grey on RGB", fixtureProfile(FixtureProfile::GreySrgb),
       "カラープロファイルは grey の画像のもので、RGB の画像のものではありません" + advice, 3},
      {"RGB on grey", fixtureProfile(FixtureProfile::Srgb),
       "カラープロファイルは RGB の画像のもので、grey の画像のものではありません" + advice, 1},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped because only the exception matters. Returning normally reaches
      // ADD_FAILURE, which records the case and lets the remaining ones run.
      sampleToneCurves(c.profile, c.colourChannels, 255);
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const ColourProfileFailure& failure) {
      EXPECT_EQ(failure.what(), c.message) << c.name;
    }
  }
  EXPECT_EQ(std::string(noColourProfileFailure().what()),
            std::string("画像にカラープロファイルがありません") + advice);
}

}  // namespace
}  // namespace unveil
