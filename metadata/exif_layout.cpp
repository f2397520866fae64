/*
 * Walks the directories of a TIFF stream directly in its bytes and reports where a value is
 * stored. Every lookup rests on the two bounds-checked integer reads, which also apply the
 * stream's byte order, so a failed read travels up as an empty optional. The maker note is reached
 * in steps: first directory, pointer to the EXIF directory, then the entry there.
 */
#include "exif_layout.h"

namespace unveil {

unsigned int tiffTypeBytes(std::uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

std::optional<StoredTiffStream> StoredTiffStream::of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  if (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0)
    return StoredTiffStream(bytes, false);
  if (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42)
    return StoredTiffStream(bytes, true);
  return std::nullopt;
}

std::optional<std::uint16_t> StoredTiffStream::u16(std::uint64_t at) const {
  // The position is 64-bit, so a 32-bit offset from the stream plus a small step cannot wrap round
  // and pass this check.
  if (at + 2 > bytes_.size()) return std::nullopt;
  const std::uint16_t a = bytes_[at];
  const std::uint16_t b = bytes_[at + 1];
  return static_cast<std::uint16_t>(bigEndian_ ? a << 8 | b : b << 8 | a);
}

std::optional<std::uint32_t> StoredTiffStream::u32(std::uint64_t at) const {
  const std::optional<std::uint16_t> a = u16(at);
  const std::optional<std::uint16_t> b = u16(at + 2);
  if (!a || !b) return std::nullopt;
  return bigEndian_ ? std::uint32_t{*a} << 16 | *b : std::uint32_t{*b} << 16 | *a;
}

std::uint32_t StoredTiffStream::firstDirectory() const {
  // Only a stream made by inOrder can be too short for this read, since of() asks for 8 bytes.
  return u32(4).value_or(0);
}

std::optional<StoredEntry> StoredTiffStream::entry(std::uint32_t directory,
                                                   std::uint16_t tag) const {
  const std::optional<std::uint16_t> count = u16(directory);
  if (!count) return std::nullopt;
  for (std::uint32_t index = 0; index < *count; ++index) {
    // Entries of 12 bytes follow the 2-byte count: in a directory at 8, the entry with index 1
    // starts at 8 + 2 + 12 = 22.
    const std::uint64_t at = std::uint64_t{directory} + 2 + 12 * std::uint64_t{index};
    const std::optional<std::uint16_t> entryTag = u16(at);
    const std::optional<std::uint16_t> type = u16(at + 2);
    const std::optional<std::uint32_t> components = u32(at + 4);
    const std::optional<std::uint32_t> offset = u32(at + 8);
    // An entry cut off by the end of the stream ends the search, as those after it would lie
    // further out still.
    if (!entryTag || !type || !components || !offset) return std::nullopt;
    if (*entryTag != tag) continue;
    StoredEntry found{tag, *type, *components, static_cast<std::uint32_t>(at + 8),
                      std::uint64_t{tiffTypeBytes(*type)} * *components};
    // Two SHORTs take 4 bytes and stay inside the entry; three take 6, so the field holds an
    // offset instead. An unknown type counts 0 bytes and keeps the position inside the entry.
    if (found.valueBytes > 4) found.valueAt = *offset;
    if (found.valueAt + found.valueBytes > bytes_.size()) return std::nullopt;
    return found;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> StoredTiffStream::directoryOf(std::uint16_t pointerTag) const {
  const std::optional<StoredEntry> pointer = entry(firstDirectory(), pointerTag);
  // A directory pointer is a single LONG or IFD value; anything else is not followed.
  if (!pointer || pointer->count != 1 || (pointer->type != 4 && pointer->type != 13))
    return std::nullopt;
  return u32(pointer->valueAt);
}

std::optional<StoredEntry> StoredTiffStream::makerNote() const {
  const std::optional<std::uint32_t> exif = directoryOf(kExifDirectoryTag);
  if (!exif) return std::nullopt;
  return entry(*exif, kMakerNoteTag);
}

}  // namespace unveil
