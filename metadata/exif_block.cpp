/*
 * Puts the header libexif expects in front of a bare TIFF stream to load it, and cuts the same
 * header off again after saving.
 */
#include "exif_block.h"

#include <cstdlib>
#include <iterator>

namespace unveil {
namespace {

// libexif reads and writes the APP1 payload, which starts with this.
constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

}  // namespace

ExifDataPointer newExifData() {
  ExifDataPointer data(exif_data_new());
  if (!data) return data;
  // A new ExifData has these two options switched on, so they are cleared before any bytes are
  // loaded.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  return data;
}

ExifDataPointer exifDataOf(const std::vector<std::uint8_t>& stream) {
  ExifDataPointer data = newExifData();
  if (!data) return data;
  std::vector<unsigned char> payload(std::begin(kExifHeader), std::end(kExifHeader));
  payload.insert(payload.end(), stream.begin(), stream.end());
  exif_data_load_data(data.get(), payload.data(), static_cast<unsigned int>(payload.size()));
  return data;
}

std::vector<std::uint8_t> streamOf(ExifData* data) {
  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &saved, &size);
  // libexif hands over a malloc'ed buffer; it is owned from here so that the early return frees it
  // too.
  const std::unique_ptr<unsigned char, decltype(&std::free)> release(saved, &std::free);
  if (saved == nullptr || size < sizeof kExifHeader) return {};
  return {saved + sizeof kExifHeader, saved + size};
}

}  // namespace unveil
