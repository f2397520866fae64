/*
 * Opens an ICC profile from memory with Little CMS and answers questions about it from its tone
 * curves, colorants and lookup tables. Each public question opens the profile afresh and closes it
 * on return, so no state is shared between calls. The fit test comes first: sampling curves runs
 * it and throws the matching failure before it looks at the curves themselves. Curves are borrowed
 * from the open profile, so they are used up or copied into vectors before it closes.
 */
#include "colour_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace unveil {
namespace {

// Begins with the full stop that ends the sentence before it, so messages are joined to it without
// one of their own.
const char* const kWhatToDo = "。--curve srgb か --curve measured を使ってください";

struct ProfileRelease {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfilePointer = std::unique_ptr<void, ProfileRelease>;

// Gives null both for empty bytes, which never reach Little CMS, and for bytes it refuses; callers
// test the pointer before using it.
ProfilePointer openProfile(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  return ProfilePointer(
      cmsOpenProfileFromMemTHR(nullptr, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// The three channels' curves, owned by the profile; null where one is
// missing or unreadable.
std::array<const cmsToneCurve*, 3> toneCurvesOf(cmsHPROFILE profile) {
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
  if (space == cmsSigGrayData) {
    const auto* grey = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag));
    // A grey profile has one curve, repeated here so that callers can treat both kinds as three
    // channels.
    return {grey, grey, grey};
  }
  if (space != cmsSigRgbData) return {nullptr, nullptr, nullptr};
  return {static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigRedTRCTag)),
          static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGreenTRCTag)),
          static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigBlueTRCTag))};
}

// Being listed in the profile is not enough: the tag must also parse, which only reading it shows.
bool readable(cmsHPROFILE profile, cmsTagSignature tag) {
  return cmsIsTag(profile, tag) && cmsReadTag(profile, tag) != nullptr;
}

// Whether the profile holds what turns its colours into light: its tone
// curves (each readable), or a lookup table. A damaged profile whose tags
// lie past its end has neither, since Little CMS leaves such tags out.
bool describesColours(cmsHPROFILE profile) {
  const std::array<const cmsToneCurve*, 3> curves = toneCurvesOf(profile);
  if (curves[0] != nullptr && curves[1] != nullptr && curves[2] != nullptr) return true;
  // Reached when at least one curve is missing; a single readable table is then enough.
  for (const cmsTagSignature table :
       {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigDToB0Tag}) {
    if (readable(profile, table)) return true;
  }
  return false;
}

std::string spaceName(cmsColorSpaceSignature space) {
  switch (space) {
    case cmsSigRgbData:
      return "RGB";
    case cmsSigGrayData:
      return "grey";
    case cmsSigCmykData:
      return "CMYK";
    case cmsSigLabData:
      return "Lab";
    default: {
      // The signature's four letters, without the padding spaces.
      std::string name;
      // Takes the letters from the highest byte down: a signature of "XYZ " gives X, Y and Z at
      // shifts 24, 16 and 8, and the space at shift 0 is dropped.
      for (int shift = 24; shift >= 0; shift -= 8) {
        const auto letter = static_cast<char>((static_cast<std::uint32_t>(space) >> shift) & 0xFF);
        if (letter != ' ' && letter != '\0') name += letter;
      }
      return name;
    }
  }
}

// The sRGB curve at channel value v, in double: the comparison's reference.
double srgbLinear(int value) {
  const double x = value / 255.0;
  // The straight part ends between values 10 and 11: 10 / 255 is about 0.0392 and is divided by
  // 12.92, while 11 / 255 is about 0.0431 and takes the power.
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Compares at all 256 channel values and stops at the first one off by more than 0.001. A null
// curve does not follow, which spares callers a check of their own.
bool followsSrgb(const cmsToneCurve* curve) {
  if (curve == nullptr) return false;
  for (int value = 0; value <= 255; ++value) {
    const double linear =
        cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(value / 255.0));
    if (std::fabs(linear - srgbLinear(value)) > 0.001) return false;
  }
  return true;
}

// X, Y and Z are each held to the tolerance separately; a colorant missing from either profile
// counts as different.
bool sameColorant(cmsHPROFILE profile, cmsHPROFILE srgb, cmsTagSignature tag) {
  const auto* found = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
  const auto* wanted = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tag));
  if (found == nullptr || wanted == nullptr) return false;
  return std::fabs(found->X - wanted->X) <= 0.002 && std::fabs(found->Y - wanted->Y) <= 0.002 &&
         std::fabs(found->Z - wanted->Z) <= 0.002;
}

// A table's own entries, which Little CMS would interpolate in 16-bit
// steps and round to 16 bits (cmsEvalToneCurveFloat); the straight lines
// between them are the curve, to the last digit. A formula is evaluated in
// floating point at steps + 1 points.
std::vector<double> samplesOf(const cmsToneCurve* curve, int steps) {
  const cmsUInt32Number entries = cmsGetToneCurveEstimatedTableEntries(curve);
  // Type 0 means that no single formula describes the curve. At least two entries are needed to
  // draw a line between them.
  if (cmsGetToneCurveParametricType(curve) == 0 && entries >= 2) {
    const cmsUInt16Number* table = cmsGetToneCurveEstimatedTable(curve);
    // Here steps plays no part: the result is as long as the table, so the three channels may come
    // back with different lengths.
    std::vector<double> samples(entries);
    for (cmsUInt32Number i = 0; i < entries; ++i) samples[i] = table[i] / 65535.0;
    return samples;
  }
  // Both ends are included: 4 steps give samples at 0, 0.25, 0.5, 0.75 and 1. As steps is the
  // divisor, it must be at least 1.
  std::vector<double> samples(static_cast<std::size_t>(steps) + 1);
  for (int step = 0; step <= steps; ++step) {
    samples[static_cast<std::size_t>(step)] = cmsEvalToneCurveFloat(
        curve, static_cast<cmsFloat32Number>(static_cast<double>(step) / steps));
  }
  return samples;
}

}  // namespace

ColourProfileFailure noColourProfileFailure() {
  return ColourProfileFailure(std::string("画像にカラープロファイルがありません") + kWhatToDo);
}

// The colour space is judged before the contents, so a CMYK profile is reported as one for other
// pictures even if its tables are damaged.
ProfileFit fitOfProfile(std::span<const std::uint8_t> bytes, int colourChannels) {
  const ProfilePointer profile = openProfile(bytes);
  if (!profile) return {ProfileFit::Verdict::Unreadable, "", ""};
  // Any channel count other than 1 is taken as RGB.
  const cmsColorSpaceSignature pictureSpace = colourChannels == 1 ? cmsSigGrayData : cmsSigRgbData;
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
  if (space != pictureSpace) {
    return {ProfileFit::Verdict::OtherColourSpace, spaceName(space), spaceName(pictureSpace)};
  }
  if (!describesColours(profile.get())) return {ProfileFit::Verdict::Unreadable, "", ""};
  return {};
}

// Meant for a fit whose describes() is false: every verdict other than OtherColourSpace gets the
// unreadable text.
ColourProfileFailure unfitProfileFailure(const ProfileFit& fit) {
  if (fit.verdict == ProfileFit::Verdict::OtherColourSpace) {
    return ColourProfileFailure("カラープロファイルは " + fit.profileSpace + " の画像のもので、" +
                                fit.pictureSpace + " の画像のものではありません" + kWhatToDo);
  }
  return ColourProfileFailure(std::string("カラープロファイルを読み取れません") + kWhatToDo);
}

bool isSrgbProfile(std::span<const std::uint8_t> bytes) {
  const ProfilePointer profile = openProfile(bytes);
  if (!profile) return false;
  const std::array<const cmsToneCurve*, 3> curves = toneCurvesOf(profile.get());
  // A profile of lookup tables, or of a space other than grey and RGB, has null curves here and so
  // is not sRGB.
  for (const cmsToneCurve* curve : curves) {
    if (!followsSrgb(curve)) return false;
  }
  // A grey profile has no red, green and blue colorants to compare; its curve alone decides.
  if (cmsGetColorSpace(profile.get()) == cmsSigGrayData) return true;
  const ProfilePointer srgb(cmsCreate_sRGBProfileTHR(nullptr));
  return srgb && sameColorant(profile.get(), srgb.get(), cmsSigRedColorantTag) &&
         sameColorant(profile.get(), srgb.get(), cmsSigGreenColorantTag) &&
         sameColorant(profile.get(), srgb.get(), cmsSigBlueColorantTag);
}

std::array<std::vector<double>, 3> sampleToneCurves(std::span<const std::uint8_t> bytes,
                                                    int colourChannels, int steps) {
  const ProfileFit fit = fitOfProfile(bytes, colourChannels);
  if (!fit.describes()) throw unfitProfileFailure(fit);
  // Must stay open until the samples are copied, since the curves below belong to it.
  const ProfilePointer profile = openProfile(bytes);
  const std::array<const cmsToneCurve*, 3> curves = toneCurvesOf(profile.get());
  for (const cmsToneCurve* curve : curves) {
    // The fit test also accepts profiles that hold only lookup tables, so a curve can still be
    // null at this point.
    if (curve == nullptr) {
      throw ColourProfileFailure(
          std::string("カラープロファイルにトーンカーブ (rTRC, gTRC, bTRC または kTRC) "
                      "がありません (ルックアップテーブルのプロファイルです)") +
          kWhatToDo);
    }
  }
  std::array<std::vector<double>, 3> samples;
  for (std::size_t channel = 0; channel < 3; ++channel) {
    samples[channel] = samplesOf(curves[channel], steps);
    // Flat stretches are allowed, a falling step or a wholly flat curve is not: 0, 0, 0.5, 1
    // passes, while 0.3, 0.3 fails because its end is no higher than its start.
    if (!std::is_sorted(samples[channel].begin(), samples[channel].end()) ||
        samples[channel].back() <= samples[channel].front()) {
      throw ColourProfileFailure(
          std::string("カラープロファイルのトーンカーブが単調に増加していません") + kWhatToDo);
    }
  }
  return samples;
}

}  // namespace unveil
