#pragma once

// What a picture file carries besides its pixels: a list of named items in
// the file's order (EXIF, XMP, a colour profile, IPTC, comments, texts) and
// the pixel density. Every PictureReader fills one from its file and every
// PictureWriter takes one, so metadata travels from any format to any other
// while the rows go band by band.
//
// An item's bytes are its content, independent of the container:
//
//   kind          bytes                                  JPEG         PNG        TIFF
//   Exif          the TIFF stream ("II*\0" or "MM\0*" …) APP1 Exif    eXIf       own tags, ExifIFD,
//   GPSIFD Xmp           the XML packet                         APP1 XMP     iTXt (1)   XMLPacket
//   ExtendedXmp   one APP1 segment's payload, as stored  APP1         —          —
//   IccProfile    the whole profile                      APP2 chunks  iCCP       ICC Profile
//   Iptc          the Photoshop resources after its name APP13        —          Photoshop,
//   RichTIFFIPTC Comment       the comment's bytes                    COM          —          —
//   Text          Latin-1 text, keyword in `name`        —            tEXt, zTXt —
//   UnicodeText   UTF-8 text, keyword in `name`          —            iTXt       —
//
//   (1) keyword XML:com.adobe.xmp
//
// A format writes the kinds it has a place for and leaves out the others
// ("—"). Items read from a JPEG file also keep their segments exactly as
// stored (`jpegSegments`), so that a JPEG output writes them back byte for
// byte, in their order; whoever changes an item's bytes clears them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unveil {

enum class MetadataKind { Exif, Xmp, ExtendedXmp, IccProfile, Iptc, Comment, Text, UnicodeText };

// The report's names: "exif", "xmp", "extended-xmp", "icc", "iptc",
// "comment", and "text" for both kinds of text.
std::string_view metadataKindName(MetadataKind kind);

// One marker segment of a JPEG file: its marker (0xE0 + n for APPn, 0xFE for
// COM) and its payload after the length.
struct JpegSegment {
  int marker = 0;
  std::vector<std::uint8_t> payload;

  bool operator==(const JpegSegment&) const = default;
};

struct MetadataItem {
  MetadataKind kind = MetadataKind::Comment;
  std::vector<std::uint8_t> bytes;
  // The keyword of a text; the profile's name in a PNG iCCP chunk.
  std::string name;
  // As stored in a JPEG file (several for a profile in chunks); empty for an
  // item from another format or one whose bytes changed.
  std::vector<JpegSegment> jpegSegments;
};

// What a reader could not carry of an item it read (an EXIF tag libtiff
// cannot read), named for the report.
struct PartLeftOut {
  MetadataKind kind = MetadataKind::Exif;
  std::string what;
};

// Pixels per unit; a density of unit None only gives the pixels' aspect.
// JPEG and PNG state whole numbers, TIFF fractions (72.5 per inch), so the
// density keeps them as they are and each writer rounds to what it stores.
struct PixelDensity {
  enum class Unit { None, Inch, Centimetre, Metre };
  Unit unit = Unit::None;
  double x = 1;
  double y = 1;

  bool operator==(const PixelDensity&) const = default;
};

struct PictureMetadata {
  std::vector<MetadataItem> items;
  // Absent when the file gives none, or only the square pixels of unit None
  // at 1:1, which every format takes when none is given.
  std::optional<PixelDensity> density;
  std::vector<PartLeftOut> leftOut;

  bool empty() const { return items.empty() && !density; }
  // The first item of that kind, or null.
  const MetadataItem* find(MetadataKind kind) const;
};

// The density when the container gives none: the EXIF's IFD0 resolution
// (XResolution, YResolution, ResolutionUnit), which is where a camera
// states it. A JFIF header, a pHYs chunk or a TIFF's own resolution tags
// come first; whatever the source, every writer writes the density in its
// own format's place.
void takeDensityFromExif(PictureMetadata& metadata);

// The EXIF Orientation of IFD0 (1 to 8), which says how a viewer turns the
// stored picture upright; 1 when there is no EXIF, no such tag, or a value
// outside 1 … 8.
int exifOrientation(const PictureMetadata& metadata);

// The metadata of a result with the same picture as the input it came from,
// but new pixels: the EXIF thumbnail (which would show the old pixels) is
// removed and the EXIF pixel dimensions, when present, are set to the
// result's; everything else, Orientation included, is kept as it was.
PictureMetadata metadataForResult(const PictureMetadata& input, std::int32_t width,
                                  std::int32_t height);

}  // namespace unveil
