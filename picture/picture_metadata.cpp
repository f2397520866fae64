#include "picture_metadata.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace unveil {
namespace {

// libexif reads and writes the APP1 payload, which starts with this.
constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

struct ExifDataRelease {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPointer = std::unique_ptr<ExifData, ExifDataRelease>;

// The EXIF as libexif reads it, told to keep every tag as it is: no tags
// added or dropped for the standard's sake, the maker note untouched.
ExifDataPointer loadExif(const std::vector<std::uint8_t>& tiff) {
  ExifDataPointer data(exif_data_new());
  if (!data) return data;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  std::vector<unsigned char> payload(std::begin(kExifHeader), std::end(kExifHeader));
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  exif_data_load_data(data.get(), payload.data(), static_cast<unsigned int>(payload.size()));
  return data;
}

// Sets a SHORT or LONG dimension tag to `value`; true when it changed.
bool setDimension(ExifData* data, ExifTag tag, std::int32_t value) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], tag);
  if (entry == nullptr || entry->data == nullptr || entry->components != 1) return false;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) {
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
  const ExifDataPointer data = loadExif(tiff);
  if (!data || data->ifd[EXIF_IFD_0]->count == 0) return tiff;
  bool differs = false;
  // IFD1 describes the thumbnail, which shows the old pixels.
  ExifContent* thumbnailDirectory = data->ifd[EXIF_IFD_1];
  if (data->data != nullptr || thumbnailDirectory->count != 0) {
    // libexif's default allocator is malloc's.
    std::free(data->data);
    data->data = nullptr;
    data->size = 0;
    while (thumbnailDirectory->count != 0) {
      exif_content_remove_entry(thumbnailDirectory, thumbnailDirectory->entries[0]);
    }
    differs = true;
  }
  differs = setDimension(data.get(), EXIF_TAG_PIXEL_X_DIMENSION, width) || differs;
  differs = setDimension(data.get(), EXIF_TAG_PIXEL_Y_DIMENSION, height) || differs;
  if (!differs) return tiff;

  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data.get(), &saved, &size);
  const std::unique_ptr<unsigned char, decltype(&std::free)> release(saved, &std::free);
  if (saved == nullptr || size < sizeof kExifHeader) return tiff;
  *changed = true;
  return {saved + sizeof kExifHeader, saved + size};
}

}  // namespace

std::string_view metadataKindName(MetadataKind kind) {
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
    if (changed) item.jpegSegments.clear();
  }
  return result;
}

}  // namespace unveil
