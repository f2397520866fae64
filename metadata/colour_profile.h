#pragma once

// An embedded ICC colour profile (a MetadataItem of kind IccProfile), read
// with Little CMS: whether it can describe the picture it came with,
// whether it describes sRGB, and its tone curves.
//
// A profile describes a picture when Little CMS reads it, its colour space
// is the picture's (grey for one colour channel, RGB for three) and it
// holds what turns its colours into light (tone curves, or lookup tables).
// A damaged profile (or a file's profile left unread, whose bytes are
// empty) cannot be read; a CMYK, Lab or grey profile on an RGB picture, or
// an RGB profile on a grey one, is for pictures of another colour space.
//
// A profile is taken as sRGB when it is an RGB profile whose colorants are
// within 0.002 of sRGB's (D50, as profiles store them) and whose three tone
// curves are within 0.001 of the sRGB curve at every channel value, or a
// grey profile whose curve is; so the many sRGB profiles in circulation
// (parametric, or tables of 1024 or 4096 entries) all count.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "failure.h"

namespace unveil {

// A profile that cannot give what is asked of it, with the text the user
// sees.
class ColourProfileFailure : public Failure {
 public:
  using Failure::Failure;
};

// "画像にカラープロファイルがありません。…": for a picture without one.
ColourProfileFailure noColourProfileFailure();

// Whether a profile can describe a picture, and if not, why.
struct ProfileFit {
  enum class Verdict { Describes, Unreadable, OtherColourSpace };
  Verdict verdict = Verdict::Describes;
  // With OtherColourSpace, the two spaces as the messages name them:
  // "RGB", "grey", "CMYK", "Lab", or the profile's four-letter signature.
  std::string profileSpace;
  std::string pictureSpace;

  bool describes() const { return verdict == Verdict::Describes; }
};

// For a picture of 1 (grey) or 3 (RGB) colour channels.
ProfileFit fitOfProfile(std::span<const std::uint8_t> profile, int colourChannels);

// The failure of a profile that does not describe its picture:
// "カラープロファイルを読み取れません。…", or "カラープロファイルは CMYK の画像のもので、
// RGB の画像のものではありません。…".
ColourProfileFailure unfitProfileFailure(const ProfileFit& fit);

// False also for a profile Little CMS cannot read.
bool isSrgbProfile(std::span<const std::uint8_t> profile);

// The red, green and blue tone curves (rTRC, gTRC, bTRC, or the grey kTRC
// for all three) of a profile that describes a picture of colourChannels,
// as samples of linear light at evenly spaced relative values 0 … 1, with
// maximum luminance 1. A curve stored as a formula (parametric) is
// evaluated at steps + 1 points; one stored as a table gives the table's
// own entries (÷ 65535), so that the straight lines between the samples are
// the curve the profile states, exactly. Throws ColourProfileFailure for a
// profile that does not describe the picture (unfitProfileFailure), one
// without these curves (a profile of lookup tables) and one whose curve is
// not rising.
std::array<std::vector<double>, 3> sampleToneCurves(std::span<const std::uint8_t> profile,
                                                    int colourChannels, int steps);

}  // namespace unveil
