#pragma once

// PictureMetadata in PNG chunks (see picture_metadata.h for the table of
// kinds): the iCCP profile, eXIf, the texts (iTXt XML:com.adobe.xmp as XMP)
// and pHYs before the image data are read, and written back in the same
// chunks; texts over 1024 bytes are written compressed, XMP never. IPTC,
// comments and extended XMP have no PNG chunk here and are left out.

#include <png.h>

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture_metadata.h"

namespace unveil {

// Why libpng cannot write a text of that kind, keyword and bytes as they
// are, if it cannot: a keyword outside 1 to 79 bytes, or one libpng would
// rewrite (a byte that is no printable Latin-1, a space at either end or
// two together), or a text holding a NUL byte (libpng ends it there). Such
// a text is left out rather than written otherwise.
std::optional<std::string> whyPngCannotWriteText(const MetadataItem& item);

// After png_read_info: the chunks before the image data, in the order
// profile, EXIF, texts (libpng keeps each kind apart, so their order in the
// file is not known), and the density.
PictureMetadata readPngMetadata(png_structp png, png_infop info);

// The metadata as libpng takes its chunks for a picture of that PNG colour
// type, pointing into the items, which must outlive it. A profile libpng
// would refuse is left out (png_profile_check.h).
class PngMetadataChunks {
 public:
  PngMetadataChunks(const PictureMetadata& metadata, int colourType);
  PngMetadataChunks(const PngMetadataChunks&) = delete;
  PngMetadataChunks& operator=(const PngMetadataChunks&) = delete;

  // Before png_write_info, under the caller's setjmp.
  void setInto(png_structp png, png_infop info) const;

 private:
  void addText(const MetadataItem& item, const char* keyword, bool international);

  const MetadataItem* profile_ = nullptr;
  std::span<const std::uint8_t> profileBytes_;
  const MetadataItem* exif_ = nullptr;
  std::vector<png_text> texts_;
  // libpng measures a text with strlen: each one's copy with its NUL.
  std::deque<std::string> textCopies_;
  std::optional<PixelDensity> density_;
};

}  // namespace unveil
