#pragma once

// The EXIF of a camera as the camera lays it out, written byte by byte
// rather than through libexif, so that it holds what libexif would move:
// a maker note whose values lie at offsets counted from the stream's start
// (Canon's directory with its footer, Sony's after its signature), the interoperability
// directory, Windows' XP tags and Rating, the resolution and
// YCbCrPositioning in IFD0, and a thumbnail.

#include <cstdint>
#include <string>
#include <vector>

namespace unveil::testing {

enum class CameraMaker { Canon, Sony };

struct CameraExifOptions {
  CameraMaker maker = CameraMaker::Canon;
  bool bigEndian = false;
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
  // A JPEG file for IFD1; none when empty.
  std::vector<std::uint8_t> thumbnail;
};

std::vector<std::uint8_t> cameraExifWithMakerNote(const CameraExifOptions& options);

// The texts the maker note holds out of its entries: Canon's image type or
// Sony's creative style.
inline const std::string kCanonImageType = "Canon EOS 5D Mark IV";
inline const std::string kSonyCreativeStyle = "Standard";
inline constexpr std::uint16_t kCanonImageTypeTag = 0x0006;
inline constexpr std::uint16_t kSonyCreativeStyleTag = 0xB020;

// The text of the maker note's entry `tag`, read by following its offset
// from the stream's start as a camera's reader does; empty when the offset
// leads outside the note or the stream.
std::string makerNoteText(const std::vector<std::uint8_t>& stream, std::uint16_t tag);

}  // namespace unveil::testing
