#include "maker_note.h"

#include <optional>
#include <span>

#include "exif_layout.h"

namespace unveil {
namespace {

// The headers a maker's directory follows: none (Canon) or a 12-byte
// signature ("SONY DSC \0\0\0", "Panasonic\0\0\0").
constexpr std::uint32_t kDirectoryStarts[] = {0, 12};
// More entries than any maker writes: a block that claims more is not a
// directory.
constexpr std::uint16_t kMostEntries = 1024;

// The positions (within the stream) of the offsets of the note's directory
// starting `start` bytes into it, when every value outside its entry lies
// inside the note as it lay at `oldAt`; nothing when the block is not such a
// directory.
std::optional<std::vector<std::uint64_t>> absoluteOffsets(const StoredTiffStream& note,
                                                          std::uint32_t noteAt,
                                                          std::uint64_t noteBytes,
                                                          std::uint32_t start,
                                                          std::uint32_t oldAt) {
  const std::uint64_t directory = std::uint64_t{noteAt} + start;
  const std::optional<std::uint16_t> count = note.u16(directory);
  if (!count || *count == 0 || *count > kMostEntries ||
      start + 2 + 12 * std::uint64_t{*count} > noteBytes)
    return std::nullopt;
  std::vector<std::uint64_t> offsets;
  for (std::uint32_t index = 0; index < *count; ++index) {
    const std::uint64_t at = directory + 2 + 12 * std::uint64_t{index};
    const std::uint16_t type = note.u16(at + 2).value_or(0);
    const std::uint32_t components = note.u32(at + 4).value_or(0);
    const unsigned int unit = tiffTypeBytes(type);
    if (unit == 0) return std::nullopt;
    const std::uint64_t bytes = std::uint64_t{unit} * components;
    if (bytes <= 4) continue;
    const std::uint32_t value = note.u32(at + 8).value_or(0);
    if (value < oldAt || value - std::uint64_t{oldAt} + bytes > noteBytes) return std::nullopt;
    offsets.push_back(at + 8);
  }
  return offsets;
}

void putU32(std::vector<std::uint8_t>& stream, std::uint64_t at, std::uint32_t value,
            bool bigEndian) {
  for (int index = 0; index < 4; ++index) {
    const int shift = bigEndian ? 24 - 8 * index : 8 * index;
    stream[at + index] = static_cast<std::uint8_t>(value >> shift);
  }
}

// Canon's notes (and exiftool's rewrites of them) may end with a footer, a
// TIFF header whose offset is where the note lay; it moves with the note.
void moveFooter(std::vector<std::uint8_t>& stream, const StoredEntry& note, std::uint32_t oldAt) {
  if (note.valueBytes < 8) return;
  const std::uint64_t footer = note.valueAt + note.valueBytes - 8;
  const std::optional<StoredTiffStream> header =
      StoredTiffStream::of(std::span(stream).subspan(footer, 8));
  if (!header || header->u32(4) != oldAt) return;
  putU32(stream, footer + 4, note.valueAt, header->bigEndian());
}

}  // namespace

std::optional<std::uint32_t> makerNoteAt(const std::vector<std::uint8_t>& stream) {
  const std::optional<StoredTiffStream> tiff = StoredTiffStream::of(stream);
  if (!tiff) return std::nullopt;
  const std::optional<StoredEntry> note = tiff->makerNote();
  if (!note || note->valueBytes <= 4) return std::nullopt;
  return note->valueAt;
}

void rebaseMakerNote(std::vector<std::uint8_t>& stream, std::uint32_t oldAt) {
  const std::optional<StoredTiffStream> tiff = StoredTiffStream::of(stream);
  if (!tiff) return;
  const std::optional<StoredEntry> note = tiff->makerNote();
  if (!note || note->valueBytes <= 4 || note->valueAt == oldAt) return;
  // The note's own byte order is usually the stream's, but not always.
  for (const bool bigEndian : {tiff->bigEndian(), !tiff->bigEndian()}) {
    const StoredTiffStream ordered = StoredTiffStream::inOrder(stream, bigEndian);
    for (const std::uint32_t start : kDirectoryStarts) {
      const std::optional<std::vector<std::uint64_t>> offsets =
          absoluteOffsets(ordered, note->valueAt, note->valueBytes, start, oldAt);
      if (!offsets) continue;
      for (const std::uint64_t at : *offsets) {
        const std::uint32_t value = *ordered.u32(at);
        putU32(stream, at, value - oldAt + note->valueAt, bigEndian);
      }
      moveFooter(stream, *note, oldAt);
      return;
    }
  }
}

}  // namespace unveil
