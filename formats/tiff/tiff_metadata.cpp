/*
 * Moves metadata between a TIFF directory's tags and PictureMetadata, one function for each
 * direction. Reading takes EXIF first, because that leaves the picture's directory and must return
 * to it before the other tags are fetched, then XMP, IPTC, the colour profile, the oversized tags
 * and the resolution. Writing sets the same tags except EXIF and stops at the first value libtiff
 * refuses. IPTC is the one kind spread over two tags: reading joins them into one item and writing
 * splits them again.
 */
#include "tiff_metadata.h"

#include <optional>
#include <string>
#include <vector>

#include "photoshop_resources.h"
#include "tiff_exif.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

// The bytes of a tag of a count and a pointer; empty when it is absent.
std::vector<std::uint8_t> bytesOfTag(TIFF* tiff, ttag_t tag) {
  // libtiff fills both through pointers, so their types must match what the tag expects. The data
  // stays libtiff's own, hence the copy returned below.
  std::uint32_t count = 0;
  const std::uint8_t* data = nullptr;
  if (!TIFFGetField(tiff, tag, &count, &data) || data == nullptr) return {};
  return {data, data + count};
}

// Empty bytes stand for an absent tag and add no item.
void addItem(PictureMetadata& metadata, MetadataKind kind, std::vector<std::uint8_t> bytes) {
  if (!bytes.empty()) metadata.items.push_back({kind, std::move(bytes), "", {}});
}

// The metadata tags whose values libtiff left unread for being larger than
// it may allocate at once, named as left out rather than taken for absent.
void nameTagsTooLarge(TIFF* tiff, const std::vector<StoredEntry>& storedEntries,
                      PictureMetadata& metadata) {
  // Photoshop resources and the IPTC record share a kind, so the name is what tells them apart in
  // the message.
  const struct {
    ttag_t tag;
    MetadataKind kind;
    const char* name;
  } kTags[] = {{TIFFTAG_XMLPACKET, MetadataKind::Xmp, "XMP packet"},
               {TIFFTAG_PHOTOSHOP, MetadataKind::Iptc, "Photoshop resources"},
               {TIFFTAG_RICHTIFFIPTC, MetadataKind::Iptc, "IPTC record"},
               {TIFFTAG_ICCPROFILE, MetadataKind::IccProfile, "colour profile"}};
  const std::uint64_t fileBytes = TIFFGetSizeProc(tiff)(TIFFClientdata(tiff));
  for (const StoredEntry& entry : storedEntries) {
    // Skips values small enough for libtiff to read, and those that do not lie within the file,
    // whose stated size means nothing.
    if (entry.valueBytes <= kLargestTiffAllocation || !entry.valueWithin(fileBytes)) continue;
    for (const auto& known : kTags) {
      if (entry.tag != known.tag) continue;
      // The shift gives whole MiB rounded down: 315,000,000 bytes show as 300. A value just over
      // the limit can therefore show the same number as the limit.
      metadata.leftOut.push_back(
          {known.kind, std::string(known.name) + " of " + std::to_string(entry.valueBytes >> 20) +
                           " MiB (more than the " + std::to_string(kLargestTiffAllocation >> 20) +
                           " MiB a TIFF tag may take)"});
    }
  }
}

}  // namespace

PictureMetadata readTiffMetadata(TIFF* tiff, const std::vector<StoredEntry>& storedEntries) {
  PictureMetadata metadata;
  // A damaged EXIF directory is left out, and its complaint is no reason
  // for a failure met later.
  auto* stream = static_cast<TiffStream*>(TIFFClientdata(tiff));
  // Kept aside because readExif may overwrite it with complaints about the EXIF directories. It is
  // put back only on success: on failure the exception needs the newer reason.
  const std::string reason = stream->reason;
  std::vector<std::uint8_t> exif;
  std::vector<std::string> leftOut;
  // On false libtiff may still be on another directory, and the tags read below would not be the
  // picture's.
  if (!readExif(tiff, &exif, &leftOut)) throw tiffFailureFrom(*stream);
  stream->reason = reason;
  addItem(metadata, MetadataKind::Exif, std::move(exif));
  for (std::string& tag : leftOut) metadata.leftOut.push_back({MetadataKind::Exif, std::move(tag)});
  addItem(metadata, MetadataKind::Xmp, bytesOfTag(tiff, TIFFTAG_XMLPACKET));
  // The record joins the other resources when they do not hold it (as
  // unveil writes them).
  std::vector<std::uint8_t> resources = bytesOfTag(tiff, TIFFTAG_PHOTOSHOP);
  const std::vector<std::uint8_t> record = bytesOfTag(tiff, TIFFTAG_RICHTIFFIPTC);
  // With no Photoshop tag the resources are empty, and the record's block becomes the whole item.
  if (!record.empty() && !iptcRecordOf(resources)) {
    const std::vector<std::uint8_t> block = resourcesOfIptcRecord(record);
    resources.insert(resources.end(), block.begin(), block.end());
  }
  addItem(metadata, MetadataKind::Iptc, std::move(resources));
  addItem(metadata, MetadataKind::IccProfile, bytesOfTag(tiff, TIFFTAG_ICCPROFILE));
  nameTagsTooLarge(tiff, storedEntries, metadata);

  if (const std::optional<TiffResolution> resolution = tiffResolution(tiff)) {
    // Any unit other than centimetre or none counts as inch.
    const std::uint16_t unit = resolution->unit;
    const PixelDensity density{unit == RESUNIT_CENTIMETER ? PixelDensity::Unit::Centimetre
                               : unit == RESUNIT_NONE     ? PixelDensity::Unit::None
                                                          : PixelDensity::Unit::Inch,
                               resolution->x, resolution->y};
    // A density equal to the default one is left unset.
    if (density != PixelDensity{}) metadata.density = density;
  }
  return metadata;
}

// False can come after some tags are already set; nothing is undone here.
bool setTiffMetadata(TIFF* tiff, const PictureMetadata& metadata) {
  // The cast matters: TIFFSetField takes variable arguments and reads the count as 32 bits, so a
  // size_t must not be passed as it is.
  const auto setBytes = [&](ttag_t tag, const std::vector<std::uint8_t>& bytes) {
    return TIFFSetField(tiff, tag, static_cast<std::uint32_t>(bytes.size()), bytes.data()) != 0;
  };
  // Treats an empty item like a missing one, so no tag is set with a count of zero.
  const auto nonEmpty = [&](MetadataKind kind) {
    const MetadataItem* item = metadata.find(kind);
    return item != nullptr && !item->bytes.empty() ? item : nullptr;
  };
  if (const MetadataItem* xmp = nonEmpty(MetadataKind::Xmp)) {
    if (!setBytes(TIFFTAG_XMLPACKET, xmp->bytes)) return false;
  }
  if (const MetadataItem* iptc = nonEmpty(MetadataKind::Iptc)) {
    // The IPTC record where TIFF keeps it, in its own tag, and the other
    // resources in Photoshop's: a record in both would be read twice.
    const std::optional<std::vector<std::uint8_t>> record = iptcRecordOf(iptc->bytes);
    // Without a record there is nothing to take out, and the item's bytes are used unchanged.
    const std::optional<std::vector<std::uint8_t>> others =
        record ? resourcesWithoutIptc(iptc->bytes) : std::nullopt;
    const std::vector<std::uint8_t>& resources = others ? *others : iptc->bytes;
    // Nothing remains when the record was the only resource; the Photoshop tag is then not set.
    if (!resources.empty() && !setBytes(TIFFTAG_PHOTOSHOP, resources)) return false;
    if (record && !record->empty() && !setBytes(TIFFTAG_RICHTIFFIPTC, *record)) return false;
  }
  if (const MetadataItem* profile = nonEmpty(MetadataKind::IccProfile)) {
    if (!setBytes(TIFFTAG_ICCPROFILE, profile->bytes)) return false;
  }
  // No density is no failure: the resolution tags are just not set by this function.
  if (!metadata.density) return true;
  const PixelDensity& density = *metadata.density;
  // TIFF has no unit of a metre, so values per metre become values per centimetre: 11811 × 0.01 =
  // 118.11. Such a density reads back in centimetres.
  const double scale = density.unit == PixelDensity::Unit::Metre ? 0.01 : 1;
  const std::uint16_t unit = density.unit == PixelDensity::Unit::None   ? RESUNIT_NONE
                             : density.unit == PixelDensity::Unit::Inch ? RESUNIT_INCH
                                                                        : RESUNIT_CENTIMETER;
  return TIFFSetField(tiff, TIFFTAG_XRESOLUTION, density.x * scale) &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, density.y * scale) &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
}

}  // namespace unveil
