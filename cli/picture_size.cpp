#include "picture_size.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <vector>

#include "file_io.h"

namespace unveil {
namespace {

// Where the frame header of a camera file lies: after the EXIF block and its
// thumbnail, well within the first 256 KiB.
constexpr std::size_t kHeaderBytes = 256 * 1024;

std::int64_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::int64_t value = 0;
  for (int index = 0; index < count; ++index) value = value * 256 + bytes[at + index];
  return value;
}

std::optional<PictureSize> pngSize(const std::vector<std::uint8_t>& bytes) {
  constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 26 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
    return std::nullopt;
  // IHDR: width, height, depth, colour type (0 and 4 grey).
  const int colourType = bytes[25];
  return PictureSize{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4),
                     colourType == 0 || colourType == 4 ? 1 : 3, false};
}

std::optional<PictureSize> jpegSize(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const auto length = static_cast<std::size_t>(bigEndian(bytes, at + 2, 2));
    // SOF0 … SOF15, apart from DHT (C4), JPG (C8) and DAC (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 10 > bytes.size()) return std::nullopt;
      const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      return PictureSize{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2), bytes[at + 9],
                         progressive};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> pictureSizeOf(const std::string& path) {
  std::vector<std::uint8_t> bytes(kHeaderBytes);
  try {
    const StdioFile file = openFileForReading(path);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  } catch (const std::exception&) {
    // Unreadable: the decoder reports it.
    return std::nullopt;
  }
  if (auto size = pngSize(bytes)) return size;
  return jpegSize(bytes);
}

}  // namespace unveil
