#pragma once

// Whether a colour profile goes into a PNG file as it is. libpng checks a
// profile before it writes the iCCP chunk (its header's size equal to the
// bytes, its signature, class and colour space, its tag table) and stops
// the whole file for one it refuses; so the writer asks first, and leaves
// out a profile libpng would refuse, which the report then names as left
// out with libpng's reason.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace unveil {

// The profile as an iCCP chunk holds it: one padded beyond the size its
// header declares (some writers pad to a multiple of 4, or fill out a JPEG
// segment) cut to that size, which libpng requires; any other as it is.
std::span<const std::uint8_t> profileAsPngHoldsIt(std::span<const std::uint8_t> profile);

// libpng's reason for refusing the profile (as profileAsPngHoldsIt gives
// it) in a picture of that PNG colour type; nothing when it takes it.
std::optional<std::string> whyPngRefusesProfile(std::span<const std::uint8_t> profile,
                                                int colourType);

// The same in a picture of the profile's own colour space (grey for a grey
// profile, else R, G, B): what libpng holds against the profile itself.
std::optional<std::string> whyPngRefusesProfile(std::span<const std::uint8_t> profile);

}  // namespace unveil
