#pragma once

// What a file's run makes of the input's colour profile: the tone curves of
// --curve profile, the doubts it reports about a result (warnings), and the
// profile an output format can hold.
//
// A profile item without bytes is a profile the reader found but could not
// read (a JPEG's chunks that do not fit together, a PNG iCCP that libpng
// refused): it counts as a profile that cannot be read, not as none.

#include <array>
#include <string>
#include <vector>

#include "file_settings.h"
#include "picture_format.h"
#include "picture_metadata.h"
#include "tone_curve.h"

namespace unveil {

// The curves of --curve profile for a picture of colourChannels (1 or 3),
// sampled 16 times per 8-bit channel step where the profile gives a formula.
// Throws ColourProfileFailure: no profile, one that does not describe the
// picture, one without tone curves.
std::array<ToneCurve, 3> profileCurves(const PictureMetadata& metadata, int colourChannels);

// The doubts about an inversion's result, each a sentence of the warning:
// with --curve srgb, a profile that is not sRGB, cannot be read or is of
// another colour space; with --strip-metadata, a profile that describes the
// picture and is not sRGB dropped, so that the result's colours will be
// read as sRGB.
std::vector<std::string> profileWarnings(const Settings& settings, const PictureMetadata& metadata,
                                         int colourChannels);

// Takes out of an output's metadata a profile its format cannot hold (see
// PictureFormat::holdsOnlyFittingProfiles), and gives the report's note for
// it ("colour profile for CMYK pictures dropped for PNG"), or empty.
std::string dropProfileNotHeld(PictureMetadata& metadata, const PictureFormat& format,
                               int colourChannels);

}  // namespace unveil
