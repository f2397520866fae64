/*
 * Holds the one ordered table of formats and searches it front to back, by first bytes or by the
 * end of a name, so the first match wins.
 */
#include "format_registry.h"

#include <algorithm>
#include <cctype>

#include "jpeg_format.h"
#include "png_format.h"
#include "tiff_format.h"

namespace unveil {
namespace {

// Only the text is lowered, so the suffix must be lower case already. The length test keeps the
// backward comparison from running past the start of the text.
bool endsWithIgnoringCase(const std::string& text, std::string_view lowerSuffix) {
  if (text.size() < lowerSuffix.size()) return false;
  return std::equal(
      lowerSuffix.rbegin(), lowerSuffix.rend(), text.rbegin(),
      [](char suffix, char c) { return suffix == std::tolower(static_cast<unsigned char>(c)); });
}

}  // namespace

std::span<const PictureFormat* const> pictureFormats() {
  // The first is the one for files no format recognises.
  static const PictureFormat* const formats[] = {
      &jpegFormat(),
      &pngFormat(),
      &tiffFormat(),
  };
  return formats;
}

const PictureFormat& formatByContent(std::span<const std::uint8_t> firstBytes,
                                     std::span<const PictureFormat* const> formats) {
  for (const PictureFormat* format : formats) {
    if (format->recognises(firstBytes)) return *format;
  }
  // Needs at least one format in the span, since front() of an empty one is undefined.
  return *formats.front();
}

const PictureFormat* formatForOutputName(const std::string& path) {
  for (const PictureFormat* format : pictureFormats()) {
    for (std::string_view extension : format->extensions()) {
      if (endsWithIgnoringCase(path, extension)) return format;
    }
  }
  return nullptr;
}

}  // namespace unveil
