/*
 * Follows an ICC profile on its way into a PNG, using one sRGB fixture, a grey one, and copies
 * that are padded with zeros or cut 8 bytes short. The first two tests call the helpers directly,
 * one for the length that is kept and one for the verdict against a colour type. The last sends
 * such profiles through the format's own encode and openReader, compares what comes back, then
 * asks the format for its reason. The row names appear in the failure messages.
 */
#include "png_profile_check.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metadata_fixtures.h"
#include "picture.h"
#include "png_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// The header is left untouched, so padded(srgb, 13) is 13 bytes longer than it declares. The
// profile is taken by value, which keeps the caller's copy whole for the other rows.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> profile, std::size_t padding) {
  profile.insert(profile.end(), padding, 0);
  return profile;
}

// libpng takes a profile only when its header's size is its length: a
// padded one is cut to its declared size, any other is left as it is.
TEST(PngProfileCheck, APaddedProfileIsCutToItsDeclaredSize) {
  const std::vector<std::uint8_t> srgb = fixtureProfile(FixtureProfile::Srgb);
  const std::vector<std::uint8_t> cutShort(srgb.begin(), srgb.end() - 8);
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    // Only surplus bytes are ever removed. The 100-byte row is shorter than the 128-byte ICC
    // header and must still come back at 100.
    std::size_t expected;
  } cases[] = {
      {"as declared", srgb, srgb.size()},
      {"padded", padded(srgb, 13), srgb.size()},
      {"cut short", cutShort, cutShort.size()},
      {"shorter than a header", std::vector<std::uint8_t>(100, 0), 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(profileAsPngHoldsIt(c.profile).size(), c.expected) << c.name;
}

TEST(PngProfileCheck, SaysWhatLibpngHoldsAgainstAProfile) {
  const std::vector<std::uint8_t> srgb = fixtureProfile(FixtureProfile::Srgb);
  const std::vector<std::uint8_t> grey = fixtureProfile(FixtureProfile::GreySrgb);
  std::vector<std::uint8_t> cutShort(srgb.begin(), srgb.end() - 8);
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    int colourType;
    // The last row shows that this check does not cut: 4 surplus bytes are enough for a refusal,
    // so a padded profile has to be trimmed before it is asked about.
    bool refused;
  } cases[] = {
      {"RGB on RGB", srgb, PNG_COLOR_TYPE_RGB, false},
      {"RGB on RGB with alpha", srgb, PNG_COLOR_TYPE_RGB_ALPHA, false},
      {"grey on grey", grey, PNG_COLOR_TYPE_GRAY, false},
      {"grey on RGB", grey, PNG_COLOR_TYPE_RGB, true},
      {"RGB on grey", srgb, PNG_COLOR_TYPE_GRAY, true},
      {"cut short", cutShort, PNG_COLOR_TYPE_RGB, true},
      {"padded, uncut", padded(srgb, 4), PNG_COLOR_TYPE_RGB, true},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> why = whyPngRefusesProfile(c.profile, c.colourType);
    EXPECT_EQ(why.has_value(), c.refused) << c.name << ": " << why.value_or("");
    if (why) {
      EXPECT_FALSE(why->empty()) << c.name;
    }
  }
  // With no colour type given, the grey profile that was refused on RGB above is accepted.
  EXPECT_FALSE(whyPngRefusesProfile(grey)) << "a grey profile in a grey picture";
}

// The writer leaves out what libpng would stop the file for, and writes a
// padded profile as declared; the format's reason names what it left out.
TEST(PngProfileCheck, TheWriterWritesThePictureWhateverTheProfile) {
  const std::vector<std::uint8_t> srgb = fixtureProfile(FixtureProfile::Srgb);
  const std::vector<std::uint8_t> cutShort(srgb.begin(), srgb.end() - 8);
  const Picture picture = Picture::directColour(3, 2);
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    // nullopt means that the file must hold no profile at all.
    std::optional<std::vector<std::uint8_t>> written;
  } cases[] = {
      {"padded", padded(srgb, 13), srgb},
      {"cut short", cutShort, std::nullopt},
      {"grey on RGB", fixtureProfile(FixtureProfile::GreySrgb), std::nullopt},
  };
  for (const auto& c : cases) {
    const MetadataItem item{MetadataKind::IccProfile, c.profile, "", {}};
    std::vector<std::uint8_t> file;
    ASSERT_NO_THROW(file = pngFormat().encode(picture, PictureMetadata{{item}, {}, {}})) << c.name;
    // The reader has to outlive `read`, which points into its metadata.
    const auto reader = pngFormat().openReader(file);
    const MetadataItem* read = reader->metadata().find(MetadataKind::IccProfile);
    if (c.written) {
      ASSERT_NE(read, nullptr) << c.name;
      EXPECT_EQ(read->bytes, *c.written) << c.name;
      EXPECT_FALSE(pngFormat().whyLeftOut(item)) << c.name;
    } else {
      EXPECT_EQ(read, nullptr) << c.name;
    }
  }
  const MetadataItem cut{MetadataKind::IccProfile, cutShort, "", {}};
  const std::optional<std::string> why = pngFormat().whyLeftOut(cut);
  ASSERT_TRUE(why);
  // rfind from position 0 is a prefix test, which leaves libpng's own wording after the bracket
  // free.
  EXPECT_EQ(why->rfind("libpng refuses it (", 0), 0u) << *why;
}

}  // namespace
}  // namespace unveil
