/*
 * Converts between a JPEG's marker segments and the metadata items other formats share. On
 * reading, jpegSegmentKind sorts each segment by marker and signature, and metadataFromSegments
 * makes items that hold both the plain bytes and the original segments. On writing,
 * writeMetadataMarkers repeats the original segments where an item has them and otherwise builds
 * new ones from the bytes. Density travels apart, in the JFIF header's fields: setJpegDensity must
 * follow jpeg_set_defaults, which resets them, and precede jpeg_start_compress, while the markers
 * go between jpeg_start_compress and the first row.
 */
#include "jpeg_metadata.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace unveil {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
constexpr int kApp13 = JPEG_APP0 + 13;

// Each kind's segment starts with its signature, NUL included.
constexpr std::string_view kExifSignature{"Exif\0\0", 6};
// The length is given because a string_view made from a plain literal would stop at the first NUL:
// here 28 characters and the NUL make 29.
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kExtendedXmpSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view kIccSignature{"ICC_PROFILE\0", 12};
constexpr std::string_view kPhotoshopSignature{"Photoshop 3.0\0", 14};
// A prefix of this many bytes is enough for jpegSegmentKind to tell every kind apart.
static_assert(kLongestJpegSignature == kExtendedXmpSignature.size());

// The size test comes first so that a short segment is never read past its end.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() &&
         std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// A unit other than 1 or 2 means the two densities give only the pixel's shape.
PixelDensity::Unit jfifUnit(int unit) {
  return unit == 1   ? PixelDensity::Unit::Inch
         : unit == 2 ? PixelDensity::Unit::Centimetre
                     : PixelDensity::Unit::None;
}

// One segment of a signature and the bytes, written without building it
// first (no object with a destructor under the caller's setjmp).
void writeSegment(j_compress_ptr info, int marker, std::string_view signature,
                  const std::vector<std::uint8_t>& bytes) {
  // An oversized segment is dropped without an error, because a JPEG segment's length field has 16
  // bits. Once the header is written, exactly the announced number of bytes must follow.
  if (signature.size() + bytes.size() > kLargestJpegPayload) return;
  jpeg_write_m_header(info, marker, static_cast<unsigned int>(signature.size() + bytes.size()));
  for (const char byte : signature) jpeg_write_m_byte(info, static_cast<unsigned char>(byte));
  for (const std::uint8_t byte : bytes) jpeg_write_m_byte(info, byte);
}

}  // namespace

// The offset returned is where the item's own bytes begin in the payload; 0 keeps the signature
// among them.
std::optional<JpegSegmentKind> jpegSegmentKind(int marker,
                                               std::span<const std::uint8_t> firstBytes) {
  if (marker == JPEG_COM) return JpegSegmentKind{MetadataKind::Comment, 0};
  if (marker == kApp1) {
    if (startsWith(firstBytes, kExifSignature))
      return JpegSegmentKind{MetadataKind::Exif, kExifSignature.size()};
    if (startsWith(firstBytes, kXmpSignature))
      return JpegSegmentKind{MetadataKind::Xmp, kXmpSignature.size()};
    // Extended XMP keeps its signature in the item's bytes, so writeMetadataMarkers must add none.
    if (startsWith(firstBytes, kExtendedXmpSignature))
      return JpegSegmentKind{MetadataKind::ExtendedXmp, 0};
  }
  // The offset goes unused here, as the item takes the assembled profile instead.
  if (marker == kApp2 && startsWith(firstBytes, kIccSignature))
    return JpegSegmentKind{MetadataKind::IccProfile, 0};
  if (marker == kApp13 && startsWith(firstBytes, kPhotoshopSignature))
    return JpegSegmentKind{MetadataKind::Iptc, kPhotoshopSignature.size()};
  return std::nullopt;
}

PictureMetadata metadataFromSegments(JpegSegmentStore&& store, j_decompress_ptr info) {
  PictureMetadata metadata;
  // Must run before the loop, which moves the segments away.
  std::vector<std::uint8_t> profile = assembledIccProfile(store.segments);
  // The profile's chunks gather into the item at the first one's place.
  std::size_t profileItem = 0;
  bool profileSeen = false;
  for (JpegSegment& segment : store.segments) {
    const std::optional<JpegSegmentKind> found = jpegSegmentKind(segment.marker, segment.payload);
    if (!found) continue;
    // Later chunks join the first one's item, found by index because push_back may relocate the
    // items.
    if (found->kind == MetadataKind::IccProfile && profileSeen) {
      metadata.items[profileItem].jpegSegments.push_back(std::move(segment));
      continue;
    }
    MetadataItem item;
    item.kind = found->kind;
    if (found->kind == MetadataKind::IccProfile) {
      profileSeen = true;
      profileItem = metadata.items.size();
      item.bytes = std::move(profile);
    } else {
      // Copied before the segment is moved below. The offset cannot pass the end, since the
      // signature has already matched.
      item.bytes.assign(segment.payload.begin() + static_cast<std::ptrdiff_t>(found->offset),
                        segment.payload.end());
    }
    item.jpegSegments.push_back(std::move(segment));
    metadata.items.push_back(std::move(item));
  }
  for (const MetadataKind kind : store.skippedKinds) {
    metadata.leftOut.push_back({kind, "segments beyond the " +
                                          std::to_string(kJpegMetadataBytes >> 20) +
                                          " MiB a JPEG's metadata may take"});
  }
  // A zero in either direction counts as no density.
  if (info->saw_JFIF_marker && info->X_density != 0 && info->Y_density != 0) {
    const PixelDensity density{jfifUnit(info->density_unit), static_cast<double>(info->X_density),
                               static_cast<double>(info->Y_density)};
    if (density != PixelDensity{}) metadata.density = density;
  }
  // Runs last, when the items and any JFIF density are in place.
  takeDensityFromExif(metadata);
  return metadata;
}

void setJpegDensity(j_compress_ptr info, const PictureMetadata& metadata) {
  if (!metadata.density) return;
  const PixelDensity& density = *metadata.density;
  std::uint8_t unit = density.unit == PixelDensity::Unit::Inch         ? 1
                      : density.unit == PixelDensity::Unit::Centimetre ? 2
                                                                       : 0;
  double scale = 1;
  if (density.unit == PixelDensity::Unit::Metre) {
    // Pixels per metre as dots per inch, the unit cameras and printers use.
    unit = 1;
    // Metres per inch: 11811 pixels per metre become 299.9994, rounded to 300.
    scale = 0.0254;
  }
  // JFIF holds whole numbers of 1 to 65535.
  const double x = std::round(density.x * scale);
  const double y = std::round(density.y * scale);
  // Written as a negated range so that NaN is refused too. Nothing is assigned before this test,
  // so a refused density leaves unit and values as they were.
  if (!(x >= 1 && y >= 1 && x <= 0xFFFF && y <= 0xFFFF)) return;
  info->density_unit = unit;
  info->X_density = static_cast<UINT16>(x);
  info->Y_density = static_cast<UINT16>(y);
}

// Has to give the same sum as writeSegment for each kind, since JpegFormat::whyLeftOut uses it to
// report what writeSegment would drop.
std::size_t jpegPayloadBytes(const MetadataItem& item) {
  switch (item.kind) {
    case MetadataKind::Exif:
      return kExifSignature.size() + item.bytes.size();
    case MetadataKind::Xmp:
      return kXmpSignature.size() + item.bytes.size();
    case MetadataKind::Iptc:
      return kPhotoshopSignature.size() + item.bytes.size();
    default:
      return item.bytes.size();
  }
}

void writeMetadataMarkers(j_compress_ptr info, const PictureMetadata& metadata) {
  for (const MetadataItem& item : metadata.items) {
    // Original segments win over `bytes`: a change to an item's bytes reaches the file only if its
    // jpegSegments are cleared.
    if (!item.jpegSegments.empty()) {
      for (const JpegSegment& segment : item.jpegSegments) {
        jpeg_write_marker(info, segment.marker, segment.payload.data(),
                          static_cast<unsigned int>(segment.payload.size()));
      }
      continue;
    }
    switch (item.kind) {
      case MetadataKind::Exif:
        // Without bytes, an EXIF another reader could not read.
        if (!item.bytes.empty()) writeSegment(info, kApp1, kExifSignature, item.bytes);
        break;
      case MetadataKind::Xmp:
        writeSegment(info, kApp1, kXmpSignature, item.bytes);
        break;
      case MetadataKind::ExtendedXmp:
        writeSegment(info, kApp1, {}, item.bytes);
        break;
      case MetadataKind::IccProfile:
        // jpeg_write_icc_profile raises a fatal error for an empty profile. It splits a long one
        // over several segments, so no size limit is tested here.
        if (!item.bytes.empty()) {
          jpeg_write_icc_profile(info, item.bytes.data(),
                                 static_cast<unsigned int>(item.bytes.size()));
        }
        break;
      case MetadataKind::Iptc:
        writeSegment(info, kApp13, kPhotoshopSignature, item.bytes);
        break;
      case MetadataKind::Comment:
        writeSegment(info, JPEG_COM, {}, item.bytes);
        break;
      // JPEG has no segment for these, and JpegFormat::writes says so.
      case MetadataKind::Text:
      case MetadataKind::UnicodeText:
        break;
    }
  }
}

}  // namespace unveil
