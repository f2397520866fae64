/*
 * Fits a picture's metadata to a result with new pixels, and reads density and orientation out of
 * its EXIF through libexif. For a result, the metadata is copied and each EXIF stream is parsed,
 * edited as a tree, serialised and given back its maker note offsets, in that order; when parsing
 * or serialising fails, the original bytes are kept. The two readers parse the first Exif item
 * anew on each call and change or report nothing special when the tags they need are absent or
 * malformed.
 */
#include "picture_metadata.h"

#include <cstdlib>
#include <optional>

#include "exif_block.h"
#include "maker_note.h"

namespace unveil {
namespace {

// Sets a SHORT or LONG dimension tag to `value`; true when it changed.
bool setDimension(ExifData* data, ExifTag tag, std::int32_t value) {
  // Only an existing tag is changed; a missing one is not added.
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], tag);
  if (entry == nullptr || entry->data == nullptr || entry->components != 1) return false;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) {
    // A SHORT holds at most 65535, so a larger value leaves the tag as it was instead of wrapping:
    // 70000 would be stored as 4464.
    if (exif_get_short(entry->data, order) == value || value > 0xFFFF) return false;
    exif_set_short(entry->data, order, static_cast<ExifShort>(value));
    return true;
  }
  if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) {
    if (exif_get_long(entry->data, order) == static_cast<ExifLong>(value)) return false;
    exif_set_long(entry->data, order, static_cast<ExifLong>(value));
    return true;
  }
  return false;
}

// The TIFF stream without its thumbnail and with the result's dimensions;
// the bytes unchanged when there is nothing to change, or when libexif
// cannot read them (then nothing can be changed safely).
std::vector<std::uint8_t> exifForResult(const std::vector<std::uint8_t>& tiff, std::int32_t width,
                                        std::int32_t height, bool* changed) {
  *changed = false;
  if (tiff.size() > kLargestEditableExif) return tiff;
  const ExifDataPointer data = exifDataOf(tiff);
  if (!data || data->ifd[EXIF_IFD_0]->count == 0) return tiff;
  bool differs = false;
  // IFD1 describes the thumbnail, which shows the old pixels.
  ExifContent* thumbnailDirectory = data->ifd[EXIF_IFD_1];
  if (data->data != nullptr || thumbnailDirectory->count != 0) {
    // libexif's default allocator is malloc's.
    std::free(data->data);
    // Cleared so that libexif does not free the thumbnail a second time when the ExifData is
    // released.
    data->data = nullptr;
    data->size = 0;
    // Each removal lowers count and closes the gap, so entry 0 is the next one until the directory
    // is empty.
    while (thumbnailDirectory->count != 0) {
      exif_content_remove_entry(thumbnailDirectory, thumbnailDirectory->entries[0]);
    }
    differs = true;
  }
  // The call stands before "|| differs" because the other order would skip it once differs is
  // true, leaving the old dimension in place.
  differs = setDimension(data.get(), EXIF_TAG_PIXEL_X_DIMENSION, width) || differs;
  differs = setDimension(data.get(), EXIF_TAG_PIXEL_Y_DIMENSION, height) || differs;
  if (!differs) return tiff;

  std::vector<std::uint8_t> saved = streamOf(data.get());
  if (saved.empty()) return tiff;
  // Serialising may put the maker note elsewhere, while its offsets still count for its place in
  // the old stream, so that place is read from `tiff`, not `saved`. With the note moved from 900
  // to 700, a value at 950 is now at 950 - 900 + 700 = 750.
  if (const std::optional<std::uint32_t> noteAt = makerNoteAt(tiff))
    rebaseMakerNote(saved, *noteAt);
  *changed = true;
  return saved;
}

// A RATIONAL of IFD0 as its quotient; nothing when absent or not a
// positive number.
std::optional<double> positiveRational(ExifData* data, ExifTag tag) {
  const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
  if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components != 1 ||
      entry->size < 8)
    return std::nullopt;
  const ExifRational value = exif_get_rational(entry->data, exif_data_get_byte_order(data));
  if (value.numerator == 0 || value.denominator == 0) return std::nullopt;
  return static_cast<double>(value.numerator) / value.denominator;
}

}  // namespace

// Runs after the reader has set the container's own density, since a density already present is
// left alone. Both axes must be usable; one alone sets nothing.
void takeDensityFromExif(PictureMetadata& metadata) {
  const MetadataItem* exif = metadata.find(MetadataKind::Exif);
  if (metadata.density || exif == nullptr) return;
  const ExifDataPointer data = exifDataOf(exif->bytes);
  if (!data) return;
  const std::optional<double> x = positiveRational(data.get(), EXIF_TAG_X_RESOLUTION);
  const std::optional<double> y = positiveRational(data.get(), EXIF_TAG_Y_RESOLUTION);
  if (!x || !y) return;
  // EXIF's default unit is the inch.
  PixelDensity::Unit unit = PixelDensity::Unit::Inch;
  const ExifEntry* unitEntry =
      exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_RESOLUTION_UNIT);
  // A missing or malformed unit keeps the inch, as does any stored value other than 1 and 3.
  if (unitEntry != nullptr && unitEntry->format == EXIF_FORMAT_SHORT && unitEntry->size >= 2) {
    const ExifShort stored = exif_get_short(unitEntry->data, exif_data_get_byte_order(data.get()));
    if (stored == 1) unit = PixelDensity::Unit::None;
    if (stored == 3) unit = PixelDensity::Unit::Centimetre;
  }
  const PixelDensity density{unit, *x, *y};
  // 1:1 without a unit equals the default PixelDensity and says nothing, so density stays absent.
  if (density != PixelDensity{}) metadata.density = density;
}

int exifOrientation(const PictureMetadata& metadata) {
  const MetadataItem* exif = metadata.find(MetadataKind::Exif);
  if (exif == nullptr) return 1;
  const ExifDataPointer data = exifDataOf(exif->bytes);
  if (!data) return 1;
  const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // The format and size are checked first because exif_get_short reads two bytes whatever the
  // entry holds.
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->size < 2) return 1;
  const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

std::string_view metadataKindName(MetadataKind kind) {
  // Without a default case, a compiler that warns of unhandled enumerators can point here when a
  // kind is added.
  switch (kind) {
    case MetadataKind::Exif:
      return "exif";
    case MetadataKind::Xmp:
      return "xmp";
    case MetadataKind::ExtendedXmp:
      return "extended-xmp";
    case MetadataKind::IccProfile:
      return "icc";
    case MetadataKind::Iptc:
      return "iptc";
    case MetadataKind::Comment:
      return "comment";
    case MetadataKind::Text:
    case MetadataKind::UnicodeText:
      return "text";
  }
  return "";
}

// The pointer leads into `items`, so it is valid only until that vector is resized or reassigned.
const MetadataItem* PictureMetadata::find(MetadataKind kind) const {
  for (const MetadataItem& item : items) {
    if (item.kind == kind) return &item;
  }
  return nullptr;
}

PictureMetadata metadataForResult(const PictureMetadata& input, std::int32_t width,
                                  std::int32_t height) {
  PictureMetadata result = input;
  for (MetadataItem& item : result.items) {
    if (item.kind != MetadataKind::Exif) continue;
    bool changed = false;
    item.bytes = exifForResult(item.bytes, width, height, &changed);
    // Segments left in place would carry the old thumbnail and dimensions into a JPEG output,
    // which writes them back as stored; unchanged EXIF keeps them and so stays byte for byte the
    // same.
    if (changed) item.jpegSegments.clear();
  }
  return result;
}

}  // namespace unveil
