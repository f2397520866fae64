/*
 * Reads an embedded ICC profile from memory with Little CMS and answers two questions: whether it
 * amounts to sRGB, and what its tone curves yield at evenly spaced points. Both paths open the
 * profile, fetch three curve pointers and then evaluate them, so the profile handle has to outlive
 * the pointers. The sRGB test treats an unreadable profile or a missing curve as a plain no, while
 * the sampling throws with a message that ends in the same advice.
 */
#include "colour_profile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>
#include <string>

namespace unveil {
namespace {

// Begins with the full stop that closes the sentence before it, so messages are written without
// one.
const char* const kWhatToDo = "。--curve srgb か --curve measured を使ってください";

// unique_ptr skips the deleter for null, so a failed open never reaches cmsCloseProfile.
struct ProfileRelease {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfilePointer = std::unique_ptr<void, ProfileRelease>;

ProfilePointer openProfile(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  return ProfilePointer(
      cmsOpenProfileFromMemTHR(nullptr, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// The three channels' curves, owned by the profile; null where one is
// missing.
std::array<const cmsToneCurve*, 3> toneCurvesOf(cmsHPROFILE profile) {
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
  if (space == cmsSigGrayData) {
    const auto* grey = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag));
    // Repeating the one grey curve lets callers loop over three channels without a special case.
    return {grey, grey, grey};
  }
  // Any other colour space, such as CMYK, ends as "not sRGB" in one caller and as an exception in
  // the other.
  if (space != cmsSigRgbData) return {nullptr, nullptr, nullptr};
  return {static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigRedTRCTag)),
          static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGreenTRCTag)),
          static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigBlueTRCTag))};
}

// The sRGB curve at channel value v, in double: the comparison's reference.
double srgbLinear(int value) {
  const double x = value / 255.0;
  // Value 10 is 0.0392 and takes the straight part, giving about 0.00304; value 11 is 0.0431 and
  // takes the power.
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

bool followsSrgb(const cmsToneCurve* curve) {
  if (curve == nullptr) return false;
  for (int value = 0; value <= 255; ++value) {
    const double linear =
        cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(value / 255.0));
    // The tolerance is absolute, in linear light: at 255, where the reference is 1, a curve giving
    // 0.998 is refused.
    if (std::fabs(linear - srgbLinear(value)) > 0.001) return false;
  }
  return true;
}

bool sameColorant(cmsHPROFILE profile, cmsHPROFILE srgb, cmsTagSignature tag) {
  const auto* found = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
  const auto* wanted = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tag));
  if (found == nullptr || wanted == nullptr) return false;
  return std::fabs(found->X - wanted->X) <= 0.002 && std::fabs(found->Y - wanted->Y) <= 0.002 &&
         std::fabs(found->Z - wanted->Z) <= 0.002;
}

}  // namespace

ColourProfileFailure noColourProfileFailure() {
  return ColourProfileFailure(std::string("画像にカラープロファイルがありません") + kWhatToDo);
}

bool isSrgbProfile(std::span<const std::uint8_t> bytes) {
  const ProfilePointer profile = openProfile(bytes);
  if (!profile) return false;
  const std::array<const cmsToneCurve*, 3> curves = toneCurvesOf(profile.get());
  for (const cmsToneCurve* curve : curves) {
    if (!followsSrgb(curve)) return false;
  }
  // Grey profiles are decided by the curve alone; the colorant comparison below is for RGB.
  if (cmsGetColorSpace(profile.get()) == cmsSigGrayData) return true;
  const ProfilePointer srgb(cmsCreate_sRGBProfileTHR(nullptr));
  return srgb && sameColorant(profile.get(), srgb.get(), cmsSigRedColorantTag) &&
         sameColorant(profile.get(), srgb.get(), cmsSigGreenColorantTag) &&
         sameColorant(profile.get(), srgb.get(), cmsSigBlueColorantTag);
}

std::array<std::vector<double>, 3> sampleToneCurves(std::span<const std::uint8_t> bytes,
                                                    int steps) {
  const ProfilePointer profile = openProfile(bytes);
  if (!profile) {
    throw ColourProfileFailure(std::string("カラープロファイルを読み取れません") + kWhatToDo);
  }
  const std::array<const cmsToneCurve*, 3> curves = toneCurvesOf(profile.get());
  // All three are checked before any is evaluated, since the evaluation needs a real curve.
  for (const cmsToneCurve* curve : curves) {
    if (curve == nullptr) {
      throw ColourProfileFailure(
          std::string("カラープロファイルにトーンカーブ (rTRC, gTRC, bTRC または kTRC) "
                      "がありません (ルックアップテーブルのプロファイルです)") +
          kWhatToDo);
    }
  }
  std::array<std::vector<double>, 3> samples;
  for (std::size_t channel = 0; channel < 3; ++channel) {
    samples[channel].resize(static_cast<std::size_t>(steps) + 1);
    for (int step = 0; step <= steps; ++step) {
      // With steps = 4 the points are 0, 0.25, 0.5, 0.75 and 1; steps divides here, so it must be
      // positive.
      samples[channel][step] = cmsEvalToneCurveFloat(
          curves[channel], static_cast<cmsFloat32Number>(static_cast<double>(step) / steps));
      // Equal neighbours pass, so 0, 0, 0.5, 1 is accepted, but 0, 0.6, 0.5 throws at step 2.
      if (step > 0 && samples[channel][step] < samples[channel][step - 1]) {
        throw ColourProfileFailure(
            std::string("カラープロファイルのトーンカーブが単調に増加していません") + kWhatToDo);
      }
    }
    // Catches the curve that is flat throughout, which the step-by-step check lets through.
    if (samples[channel].back() <= samples[channel].front()) {
      throw ColourProfileFailure(
          std::string("カラープロファイルのトーンカーブが単調に増加していません") + kWhatToDo);
    }
  }
  return samples;
}

}  // namespace unveil
