#pragma once

// Where things lie in an EXIF item's TIFF stream, read from its bytes
// rather than through libexif: libexif gives a tag's value but not where
// the value was stored, and a maker note (a block that points into the
// stream it came from) needs that to be moved.

#include <cstdint>
#include <optional>
#include <span>

namespace unveil {

// The tags that point to other directories.
inline constexpr std::uint16_t kExifDirectoryTag = 0x8769;
inline constexpr std::uint16_t kGpsDirectoryTag = 0x8825;
inline constexpr std::uint16_t kMakerNoteTag = 0x927C;

// One directory entry, as stored.
struct StoredEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // Where the value lies in the stream: inside the entry for values of up
  // to 4 bytes, else where the entry's offset points.
  std::uint32_t valueAt = 0;
  // The value's length in bytes; 0 for an unknown type.
  std::uint64_t valueBytes = 0;

  // Whether the value lies within a stream of `streamBytes`.
  bool valueWithin(std::uint64_t streamBytes) const {
    return valueBytes <= streamBytes && valueAt <= streamBytes - valueBytes;
  }
};

// A TIFF stream as stored: "II*\0" or "MM\0*", then the first directory's
// offset. Every read checks its bounds, so a damaged stream gives nothing
// rather than a read outside it.
class StoredTiffStream {
 public:
  // Nothing when the header is not a TIFF header.
  static std::optional<StoredTiffStream> of(std::span<const std::uint8_t> bytes);
  // The bytes read in the byte order given, whatever their header says (a
  // maker note may keep an order of its own).
  static StoredTiffStream inOrder(std::span<const std::uint8_t> bytes, bool bigEndian) {
    return StoredTiffStream(bytes, bigEndian);
  }

  bool bigEndian() const { return bigEndian_; }
  std::uint32_t firstDirectory() const;
  // The entry of `tag` in the directory at `directory`.
  std::optional<StoredEntry> entry(std::uint32_t directory, std::uint16_t tag) const;
  // The directory a pointer entry of the first directory (the EXIF or GPS
  // directory) points to.
  std::optional<std::uint32_t> directoryOf(std::uint16_t pointerTag) const;
  // The maker note's entry in the EXIF directory.
  std::optional<StoredEntry> makerNote() const;

  std::optional<std::uint16_t> u16(std::uint64_t at) const;
  std::optional<std::uint32_t> u32(std::uint64_t at) const;

 private:
  StoredTiffStream(std::span<const std::uint8_t> bytes, bool bigEndian)
      : bytes_(bytes), bigEndian_(bigEndian) {}

  std::span<const std::uint8_t> bytes_;
  bool bigEndian_;
};

// Bytes of one value of a TIFF type (1 to 13); 0 for another.
unsigned int tiffTypeBytes(std::uint16_t type);

}  // namespace unveil
