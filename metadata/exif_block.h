#pragma once

// The EXIF item's bytes (a TIFF stream, as a JPEG's APP1 holds it after its
// "Exif" header) as libexif's data and back. Whoever edits the EXIF reads
// and writes it through these, so every edit keeps the tags as they were:
// libexif adds or drops none for the standard's sake and leaves the maker
// note untouched.

#include <libexif/exif-data.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace unveil {

struct ExifDataRelease {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPointer = std::unique_ptr<ExifData, ExifDataRelease>;

// libexif reads no more of a stream than 0xFFFE bytes with its 6-byte
// header, what one JPEG segment holds; a longer EXIF (a PNG's or a TIFF's
// may be) cannot be edited through it without losing what lies beyond.
inline constexpr std::size_t kLargestEditableExif = 0xFFFE - 6;

// Empty data, told to keep every tag as it is.
ExifDataPointer newExifData();

// The stream as libexif reads it; nothing in IFD0 when it cannot.
ExifDataPointer exifDataOf(const std::vector<std::uint8_t>& stream);

// The data saved as a stream; empty when libexif cannot save it.
std::vector<std::uint8_t> streamOf(ExifData* data);

}  // namespace unveil
