#include "profile_doubts.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "colour_profile.h"

namespace unveil {
namespace {

// A profile's curves are sampled 16 times per channel step, so that every
// channel value falls on a sample and the inverse stays well within a step.
constexpr int kProfileCurveSteps = 255 * 16;

const char* const kNotSrgbWarning =
    "the input's colour profile is not sRGB, but --curve srgb takes its values as sRGB; "
    "--curve profile uses the profile's own tone curves";

// The profile's bytes (empty for one left unread), or none without one.
std::optional<std::span<const std::uint8_t>> profileOf(const PictureMetadata& metadata) {
  const MetadataItem* item = metadata.find(MetadataKind::IccProfile);
  if (item == nullptr) return std::nullopt;
  return std::span<const std::uint8_t>(item->bytes);
}

// "its colour profile cannot be read", "its colour profile is for CMYK
// pictures, not RGB".
std::string unfitness(const ProfileFit& fit) {
  if (fit.verdict == ProfileFit::Verdict::OtherColourSpace) {
    return "the input's colour profile is for " + fit.profileSpace + " pictures, not " +
           fit.pictureSpace;
  }
  return "the input's colour profile cannot be read";
}

}  // namespace

std::array<ToneCurve, 3> profileCurves(const PictureMetadata& metadata, int colourChannels) {
  const std::optional<std::span<const std::uint8_t>> profile = profileOf(metadata);
  if (!profile) throw noColourProfileFailure();
  std::array<std::vector<double>, 3> samples =
      sampleToneCurves(*profile, colourChannels, kProfileCurveSteps);
  return {SampledCurve(std::move(samples[0])), SampledCurve(std::move(samples[1])),
          SampledCurve(std::move(samples[2]))};
}

std::vector<std::string> profileWarnings(const Settings& settings, const PictureMetadata& metadata,
                                         int colourChannels) {
  std::vector<std::string> warnings;
  const std::optional<std::span<const std::uint8_t>> profile = profileOf(metadata);
  if (!profile) return warnings;
  const ProfileFit fit = fitOfProfile(*profile, colourChannels);
  const bool srgb = fit.describes() && isSrgbProfile(*profile);
  if (settings.curve == CurveKind::Srgb && !fit.describes()) {
    warnings.push_back(unfitness(fit) + ", so --curve srgb takes its values as sRGB");
  } else if (settings.curve == CurveKind::Srgb && !srgb) {
    warnings.emplace_back(kNotSrgbWarning);
  }
  // A profile that does not describe the picture is read by no one, so
  // dropping it changes nothing.
  if (settings.stripMetadata && fit.describes() && !srgb) {
    warnings.emplace_back(
        "--strip-metadata drops the input's colour profile, which is not sRGB, so the result's "
        "colours will be read as sRGB");
  }
  return warnings;
}

std::string dropProfileNotHeld(PictureMetadata& metadata, const PictureFormat& format,
                               int colourChannels) {
  if (!format.holdsOnlyFittingProfiles()) return "";
  const std::optional<std::span<const std::uint8_t>> profile = profileOf(metadata);
  if (!profile) return "";
  const ProfileFit fit = fitOfProfile(*profile, colourChannels);
  if (fit.describes()) return "";
  std::erase_if(metadata.items,
                [](const MetadataItem& item) { return item.kind == MetadataKind::IccProfile; });
  const std::string what = fit.verdict == ProfileFit::Verdict::OtherColourSpace
                               ? "colour profile for " + fit.profileSpace + " pictures"
                               : "colour profile that cannot be read";
  return what + " dropped for " + std::string(format.name());
}

}  // namespace unveil
