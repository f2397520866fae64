#pragma once

// A camera's maker note is the maker's own block inside the EXIF directory.
// Many (Canon's, Sony's, Panasonic's) are a directory whose values lie at
// offsets counted from the start of the TIFF stream the note was written
// into, not from the note, so when the note moves (the EXIF laid out anew,
// or carried into another file) its offsets must move by as much, or every
// reader finds garbage where the values were.

#include <cstdint>
#include <optional>
#include <vector>

namespace unveil {

// Where the maker note of the stream lies; nothing when it has none.
std::optional<std::uint32_t> makerNoteAt(const std::vector<std::uint8_t>& stream);

// Moves the offsets of the maker note in `stream`, counted for the note
// lying at `oldAt`, to where the note lies now. A note whose offsets count
// from its own start, and a block that is not a directory of such offsets
// (after a header of 0 or 12 bytes, in either byte order), is left as it is.
void rebaseMakerNote(std::vector<std::uint8_t>& stream, std::uint32_t oldAt);

}  // namespace unveil
