/*
 * Makes the metadata that photographs carry (EXIF, ICC profiles, XMP and other marker segments),
 * puts it into JPEG files, and reads it back for comparison. EXIF is built and summarised through
 * libexif, profiles come from Little CMS, and the files are compressed by the JPEG fixtures'
 * function with a callback that writes the segments before the first row. The libraries' objects
 * are reference counted or owned by hand, so each helper either releases what it is given or
 * leaves that to its caller, as its comment says. The EXIF helpers share one byte order, which the
 * data object must be set to as well.
 */
#include "metadata_fixtures.h"

#include <jpeglib.h>
#include <lcms2.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace unveil::testing {
namespace {

// The numbers are encoded in this order before libexif sees them, so exifOfCamera sets the same
// order on its data.
constexpr ExifByteOrder kOrder = EXIF_BYTE_ORDER_INTEL;
// IFD0's HostComputer, which libexif names not.
constexpr auto kHostComputer = static_cast<ExifTag>(0x013C);

const cmsCIExyY kD65{0.3127, 0.3290, 1.0};
const cmsCIExyYTRIPLE kSrgbPrimaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};

// `bytes` must hold `components` values of the format, already in kOrder. They are copied, so the
// caller's buffer may be a local one.
void addEntry(ExifContent* content, ExifTag tag, ExifFormat format, const void* bytes,
              unsigned int components) {
  ExifEntry* entry = exif_entry_new();
  entry->tag = tag;
  entry->format = format;
  entry->components = components;
  entry->size = exif_format_get_size(format) * components;
  // libexif frees an entry's data with free().
  entry->data = static_cast<unsigned char*>(std::malloc(entry->size));
  std::memcpy(entry->data, bytes, entry->size);
  exif_content_add_entry(content, entry);
  // The directory holds its own reference to the entry from here on. Without this release the
  // entry would outlive its data object.
  exif_entry_unref(entry);
}

void addText(ExifContent* content, ExifTag tag, const std::string& text) {
  // One more than the text's size, so that the closing zero c_str() guarantees is stored and
  // counted.
  addEntry(content, tag, EXIF_FORMAT_ASCII, text.c_str(),
           static_cast<unsigned int>(text.size() + 1));
}

void addShort(ExifContent* content, ExifTag tag, ExifShort value) {
  unsigned char bytes[2];
  exif_set_short(bytes, kOrder, value);
  addEntry(content, tag, EXIF_FORMAT_SHORT, bytes, 1);
}

void addLong(ExifContent* content, ExifTag tag, ExifLong value) {
  unsigned char bytes[4];
  exif_set_long(bytes, kOrder, value);
  addEntry(content, tag, EXIF_FORMAT_LONG, bytes, 1);
}

// The caller releases the result with exif_data_unref.
ExifData* loadedExif(const std::vector<std::uint8_t>& tiff) {
  ExifData* data = exif_data_new();
  // Both options are on in new data. They must go before loading, or libexif would correct entries
  // and leave out unknown tags, and a test would not see what the stream holds.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  // libexif expects the header of the APP1 segment in front of the TIFF stream.
  std::vector<unsigned char> payload{'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  exif_data_load_data(data, payload.data(), static_cast<unsigned int>(payload.size()));
  return data;
}

std::string textOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  if (entry == nullptr || entry->data == nullptr) return "";
  // The text ends at its first zero or at the entry's size, whichever comes first, as a stored
  // text may lack the zero.
  return std::string(reinterpret_cast<const char*>(entry->data),
                     strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
}

// Gives -1 for a missing entry. A format other than SHORT is read as a four-byte LONG, so this
// suits tags of those two types.
long numberOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  if (entry == nullptr || entry->data == nullptr) return -1;
  if (entry->format == EXIF_FORMAT_SHORT)
    return exif_get_short(entry->data, exif_data_get_byte_order(data));
  return static_cast<long>(exif_get_long(entry->data, exif_data_get_byte_order(data)));
}

// Takes over the profile and closes it, so a caller must not use the handle afterwards.
std::vector<std::uint8_t> savedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // With no buffer the call only reports the size needed; the second call fills the bytes.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  // Little CMS stamps the profile with the time it was made; a fixed date
  // (the header's bytes 24 to 35) makes every fixture of a kind the same
  // bytes, also across a second's turn between two of them.
  std::fill(bytes.begin() + 24, bytes.begin() + 36, std::uint8_t{0});
  return bytes;
}

// From encoded value to linear light, both from 0 to 1: a straight line near black, a power curve
// above it.
double srgbCurve(double x) {
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// The sRGB curve as a table of 16-bit entries, as a profile stores it.
cmsToneCurve* srgbTable(std::size_t entries) {
  std::vector<cmsUInt16Number> table(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    // Spreads the entries evenly from 0 to 1, so the first is 0 and the last 65535. At least two
    // are needed, since entries - 1 is a divisor.
    table[i] = static_cast<cmsUInt16Number>(
        std::lround(65535 * srgbCurve(static_cast<double>(i) / (entries - 1))));
  }
  return cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries), table.data());
}

// sRGB's primaries with each channel's curve a table of that many entries.
std::vector<std::uint8_t> srgbTableProfile(const std::array<std::size_t, 3>& entries) {
  cmsToneCurve* curves[3] = {srgbTable(entries[0]), srgbTable(entries[1]), srgbTable(entries[2])};
  cmsHPROFILE profile = cmsCreateRGBProfile(&kD65, &kSrgbPrimaries, curves);
  // The profile has its own copies of the curves, so these can be freed before it is saved.
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
  return savedProfile(profile);
}

// The picture as a baseline JFIF at 300 dots per inch, with what `markers`
// writes before the first row. libjpeg's standard error manager ends the
// process on a fatal error, which only a broken test can cause here.
std::vector<std::uint8_t> writeJpeg(const Picture& picture,
                                    const std::function<void(j_compress_ptr)>& markers) {
  return compressFixtureWith(
      rgbFixtureOf(picture),
      [](j_compress_ptr info) {
        info->density_unit = 1;
        info->X_density = 300;
        info->Y_density = 300;
      },
      markers);
}

// Puts head and body into one payload, to which libjpeg adds the marker and the length. Both
// together must stay within the 65533 bytes a segment can hold.
void writeSegment(j_compress_ptr info, int marker, const std::string& head,
                  const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> payload(head.begin(), head.end());
  payload.insert(payload.end(), body.begin(), body.end());
  jpeg_write_marker(info, marker, payload.data(), static_cast<unsigned int>(payload.size()));
}

bool startsWith(const std::vector<std::uint8_t>& bytes, const std::string& head) {
  // The size is compared first so that std::equal does not read past the end of a shorter payload.
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

void addRationals(ExifContent* content, ExifTag tag, std::vector<ExifRational> values) {
  // A rational takes eight bytes, a four-byte numerator and a four-byte denominator.
  std::vector<unsigned char> bytes(8 * values.size());
  for (std::size_t index = 0; index < values.size(); ++index)
    exif_set_rational(bytes.data() + 8 * index, kOrder, values[index]);
  addEntry(content, tag, EXIF_FORMAT_RATIONAL, bytes.data(),
           static_cast<unsigned int>(values.size()));
}

// The camera's EXIF, with the stray tags when asked.
std::vector<std::uint8_t> exifOfCamera(std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                                       bool withThumbnail, bool withStrayTags) {
  ExifData* data = exif_data_new();
  // Switched off so that the stray tags below stay as they are added, wrong types and unknown tag
  // included.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_set_byte_order(data, kOrder);
  addText(data->ifd[EXIF_IFD_0], EXIF_TAG_MAKE, "Unveil Camera Works");
  addText(data->ifd[EXIF_IFD_0], EXIF_TAG_MODEL, "Veil-1");
  addShort(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION, 6);
  addText(data->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME, "2026:12:15 09:30:00");
  addRationals(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_EXPOSURE_TIME, {{1, 250}});
  addText(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL, "2026:12:14 18:05:59");
  // EXIF allows either type for the pixel dimensions, so the two variants cover both. The SHORT
  // form keeps the low 16 bits, which limits it to sizes up to 65535.
  if (withStrayTags) {
    addShort(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_PIXEL_X_DIMENSION,
             static_cast<ExifShort>(pixelWidth));
    addShort(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_PIXEL_Y_DIMENSION,
             static_cast<ExifShort>(pixelHeight));
  } else {
    addLong(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_PIXEL_X_DIMENSION, pixelWidth);
    addLong(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_PIXEL_Y_DIMENSION, pixelHeight);
  }
  addText(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), "N");
  addRationals(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE),
               {{35, 1}, {40, 1}, {1234, 100}});
  // Entries a strict writer would not make: an unknown tag, an exposure program as LONG where EXIF
  // has SHORT, a date without its time, and a distance of 0/0. summariseExif counts these tags and
  // the host computer.
  if (withStrayTags) {
    addText(data->ifd[EXIF_IFD_0], kHostComputer, "Darkroom");
    const unsigned char padding[4] = {0x1C, 0xEA, 0, 0};
    addEntry(data->ifd[EXIF_IFD_EXIF], static_cast<ExifTag>(0xEA1C), EXIF_FORMAT_UNDEFINED, padding,
             4);
    addLong(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_EXPOSURE_PROGRAM, 2);
    addText(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_DIGITIZED, "2026:12:14");
    addRationals(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_SUBJECT_DISTANCE, {{0, 0}});
  }
  if (withThumbnail) {
    const std::vector<std::uint8_t> thumbnail =
        compressFixture(patternFixture(FixtureColour::Rgb, 8, 8));
    // 6 is the value EXIF gives a JPEG thumbnail.
    addShort(data->ifd[EXIF_IFD_1], EXIF_TAG_COMPRESSION, 6);
    // The data object frees its thumbnail when it is released, so it gets a malloc copy and not
    // the vector's memory.
    data->data = static_cast<unsigned char*>(std::malloc(thumbnail.size()));
    std::memcpy(data->data, thumbnail.data(), thumbnail.size());
    data->size = static_cast<unsigned int>(thumbnail.size());
  }
  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &saved, &size);
  // The saved stream is a separate allocation, so the data can go first. The stream is freed by
  // hand once it has been copied.
  exif_data_unref(data);
  // Without the "Exif\0\0" header libexif puts in front.
  std::vector<std::uint8_t> tiff(saved + 6, saved + size);
  std::free(saved);
  return tiff;
}

double quotientOf(ExifData* data, const ExifEntry* entry, unsigned int index) {
  // `index` must be below the entry's component count, and the format RATIONAL; the callers check
  // both.
  const ExifRational rational =
      exif_get_rational(entry->data + 8 * index, exif_data_get_byte_order(data));
  // Divides as double, so 1234/100 gives 12.34 and a zero denominator gives infinity or NaN, not
  // an integer division by zero.
  return static_cast<double>(rational.numerator) / rational.denominator;
}

}  // namespace

std::vector<std::uint8_t> cameraExif(std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                                     bool withThumbnail) {
  return exifOfCamera(pixelWidth, pixelHeight, withThumbnail, false);
}

std::vector<std::uint8_t> cameraExifWithStrayTags(std::uint32_t pixelWidth,
                                                  std::uint32_t pixelHeight) {
  return exifOfCamera(pixelWidth, pixelHeight, false, true);
}

// Copies what the tests compare into plain values, so nothing in the summary depends on the
// libexif data released at the end. Missing texts come out empty and missing numbers as -1.
ExifSummary summariseExif(const std::vector<std::uint8_t>& tiff) {
  ExifData* data = loadedExif(tiff);
  ExifSummary summary;
  // Loading reports no result of its own. A stream libexif cannot parse shows as an IFD0 without
  // entries.
  summary.readable = data->ifd[EXIF_IFD_0]->count != 0;
  summary.orientation = static_cast<int>(numberOf(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION));
  summary.make = textOf(data, EXIF_IFD_0, EXIF_TAG_MAKE);
  summary.model = textOf(data, EXIF_IFD_0, EXIF_TAG_MODEL);
  summary.dateTime = textOf(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
  summary.dateTimeOriginal = textOf(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  const ExifEntry* exposure =
      exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_EXPOSURE_TIME);
  // The format is checked before the value is read as eight bytes; another type may hold fewer.
  // The summary then keeps its default.
  if (exposure != nullptr && exposure->format == EXIF_FORMAT_RATIONAL)
    summary.exposureTime = quotientOf(data, exposure, 0);
  const ExifEntry* latitude =
      exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE));
  // One quotient for each component: the camera fixture's latitude gives 35, 40 and 12.34.
  if (latitude != nullptr && latitude->format == EXIF_FORMAT_RATIONAL) {
    for (unsigned int index = 0; index < latitude->components; ++index)
      summary.latitude.push_back(quotientOf(data, latitude, index));
  }
  summary.latitudeReference =
      textOf(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF));
  // Each comparison adds 0 or 1, so the sum runs from 0 to 5. It tests that the tags are there,
  // not what they hold.
  summary.strayTags =
      (exif_content_get_entry(data->ifd[EXIF_IFD_0], kHostComputer) != nullptr) +
      (exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], static_cast<ExifTag>(0xEA1C)) != nullptr) +
      (exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_EXPOSURE_PROGRAM) != nullptr) +
      (exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_DIGITIZED) != nullptr) +
      (exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_SUBJECT_DISTANCE) != nullptr);
  summary.pixelWidth = numberOf(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
  summary.pixelHeight = numberOf(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
  // Either trace counts, the image bytes or entries left in IFD1, so a thumbnail that was only
  // half removed is still noticed.
  summary.hasThumbnail = data->data != nullptr || data->ifd[EXIF_IFD_1]->count != 0;
  exif_data_unref(data);
  return summary;
}

// Each case hands its profile to savedProfile, which closes it. The curves and pipelines made
// along the way are freed here.
std::vector<std::uint8_t> fixtureProfile(FixtureProfile kind) {
  switch (kind) {
    case FixtureProfile::Srgb:
      return savedProfile(cmsCreate_sRGBProfile());
    case FixtureProfile::LargeSrgb:
      // Three tables of different lengths, so that none is shared; Little
      // CMS reads tables of up to about 30000 entries.
      return srgbTableProfile({30000, 29999, 29998});
    case FixtureProfile::SrgbTable1024:
      return srgbTableProfile({1024, 1024, 1024});
    case FixtureProfile::SrgbTable4096:
      return srgbTableProfile({4096, 4096, 4096});
    case FixtureProfile::GreySrgb: {
      cmsToneCurve* curve = srgbTable(4096);
      // A grey profile needs just a white point and one curve; the white is D50, the one ICC's
      // connection space uses.
      cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
      cmsFreeToneCurve(curve);
      return savedProfile(profile);
    }
    case FixtureProfile::Lab:
      return savedProfile(cmsCreateLab4Profile(nullptr));
    case FixtureProfile::Cmyk: {
      // An output profile of lookup tables: CMYK to Lab and back.
      cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
      cmsSetProfileVersion(profile, 4.3);
      cmsSetDeviceClass(profile, cmsSigOutputClass);
      cmsSetColorSpace(profile, cmsSigCmykData);
      cmsSetPCS(profile, cmsSigLabData);
      // The two directions mirror each other: A to B takes four inks to three Lab values, B to A
      // three to four.
      for (const auto& [tag, inputs, outputs] :
           {std::tuple{cmsSigAToB0Tag, 4, 3}, std::tuple{cmsSigBToA0Tag, 3, 4}}) {
        // Curves, a table and curves: the stages a lutAtoB or lutBtoA holds.
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, inputs, outputs);
        // Without given curves the stage passes its channels through unchanged.
        cmsPipelineInsertStage(pipeline, cmsAT_END,
                               cmsStageAllocToneCurves(nullptr, inputs, nullptr));
        // Two grid points for each input keep the table small: 16 nodes for four inks, 8 for Lab.
        cmsPipelineInsertStage(pipeline, cmsAT_END,
                               cmsStageAllocCLut16bit(nullptr, 2, inputs, outputs, nullptr));
        cmsPipelineInsertStage(pipeline, cmsAT_END,
                               cmsStageAllocToneCurves(nullptr, outputs, nullptr));
        cmsWriteTag(profile, tag, pipeline);
        // cmsWriteTag stores a copy, so the pipeline made in each round is freed in that round.
        cmsPipelineFree(pipeline);
      }
      cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
      return savedProfile(profile);
    }
    case FixtureProfile::WideGamut: {
      // Red and blue are the same as in kSrgbPrimaries. Green lies further out, at (0.21, 0.71)
      // instead of (0.30, 0.60), and that widens the gamut.
      const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
      cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
      // One curve serves all three channels, so it is freed once and not three times.
      cmsToneCurve* curves[3] = {gamma, gamma, gamma};
      cmsHPROFILE profile = cmsCreateRGBProfile(&kD65, &primaries, curves);
      cmsFreeToneCurve(gamma);
      return savedProfile(profile);
    }
    case FixtureProfile::LookupTable: {
      cmsHPROFILE profile = cmsCreate_sRGBProfile();
      for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        // Writing a null pointer removes the tag. Without its three curves the profile can no
        // longer be read as matrix and curves, which leaves the table added below.
        cmsWriteTag(profile, tag, nullptr);
      }
      cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
      // A single stage of unchanged curves, enough to make the AToB0 tag present.
      cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 3, nullptr));
      cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
      cmsPipelineFree(pipeline);
      return savedProfile(profile);
    }
  }
  // Reached only by a value outside the enumeration, as each case returns.
  throw std::invalid_argument("no such fixture profile");
}

// Returns the file together with the parts that went into it, so that a test can compare them with
// what it finds later.
CameraJpeg cameraJpeg(const Picture& picture) {
  CameraJpeg camera;
  // The EXIF width is 100 more than the picture's: for a picture 64 wide it says 164. A reader
  // that takes the size from the EXIF thus gives itself away.
  camera.exif = cameraExif(static_cast<std::uint32_t>(picture.width()) + 100,
                           static_cast<std::uint32_t>(picture.height()), true);
  camera.profile = fixtureProfile(FixtureProfile::LargeSrgb);
  const std::vector<std::uint8_t> xmp(kFixtureXmp.begin(), kFixtureXmp.end());
  camera.bytes = writeJpeg(picture, [&](j_compress_ptr info) {
    // The lengths are given because these heads contain zero bytes. A string made from the literal
    // alone would end at the first one.
    writeSegment(info, JPEG_APP0 + 1, std::string("Exif\0\0", 6), camera.exif);
    writeSegment(info, JPEG_APP0 + 1, std::string("http://ns.adobe.com/xap/1.0/\0", 29), xmp);
    writeSegment(info, JPEG_APP0 + 2, std::string("MPF\0MM\0*", 8), {0, 0, 0, 8});
    // The body is a GUID of 32 characters, the full length 4, the offset 0 and then the 4 bytes
    // themselves, so this one segment is the whole extended part.
    writeSegment(info, JPEG_APP0 + 1, std::string("http://ns.adobe.com/xmp/extension/\0", 35),
                 {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E',
                  'F', 'F', 'E', 'D', 'C', 'B', 'A', '9', '8', '7', '6', '5', '4', '3', '2',
                  '1', '0', 0,   0,   0,   4,   0,   0,   0,   0,   '<', 'x', '/', '>'});
    // The three curve tables alone take 179994 bytes, more than a segment can hold, so libjpeg
    // spreads the profile over several APP2 segments.
    jpeg_write_icc_profile(info, camera.profile.data(),
                           static_cast<unsigned int>(camera.profile.size()));
    writeSegment(info, JPEG_APP0 + 13, std::string("Photoshop 3.0\0", 14),
                 {'8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 8, 0x1C, 2, 0x78, 0, 3, 'H', 'i', '!'});
    writeSegment(info, JPEG_APP0, std::string("JFXX\0\x13", 6), {1, 1, 0, 0, 0});
    writeSegment(info, JPEG_APP0 + 14, std::string("Adobe\0\x64", 7), {0, 0, 0, 0, 1});
    writeSegment(info, JPEG_COM, "shot through blue glass", {});
  });
  // The expected list is read back from the finished file, which gives the ICC segments as libjpeg
  // cut them. The MPF and Adobe segments are left out since they describe this file's own
  // encoding. Profile segments share APP2 with MPF, hence the look at the payload.
  for (MarkerSegment& segment : metadataSegments(camera.bytes)) {
    const bool encoding =
        (segment.marker == 0xE2 && startsWith(segment.payload, "MPF")) || segment.marker == 0xEE;
    if (!encoding) camera.keptSegments.push_back(std::move(segment));
  }
  return camera;
}

// A file with a maker note, XMP in a main and an extended part, a wide-gamut profile and no JFIF
// header. The main XMP packet names the GUID that every extended piece repeats, and by that a
// reader joins them.
std::vector<std::uint8_t> photographersJpeg(const Picture& picture,
                                            const CameraExifOptions& options) {
  const std::vector<std::uint8_t> exif = cameraExifWithMakerNote(options);
  const std::string main =
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
      "xmp:Rating='4' xmpNote:HasExtendedXMP='" +
      kExtendedXmpGuid + "'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  std::string description;
  while (description.size() < 3000) description += kExtendedXmpDescription + ". ";
  // Takes off the space after the last full stop.
  description.pop_back();
  const std::string extended =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt><rdf:li "
      "xml:lang='x-default'>" +
      description + "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
  const std::vector<std::uint8_t> profile = fixtureProfile(FixtureProfile::WideGamut);
  const FixtureImage image = rgbFixtureOf(picture);
  return compressFixtureWith(
      image, [](j_compress_ptr info) { info->write_JFIF_header = FALSE; },
      [&](j_compress_ptr info) {
        writeSegment(info, JPEG_APP0 + 1, std::string("Exif\0\0", 6), exif);
        writeSegment(info, JPEG_APP0 + 1, std::string("http://ns.adobe.com/xap/1.0/\0", 29),
                     std::vector<std::uint8_t>(main.begin(), main.end()));
        // The extended part in two pieces: GUID, full length, offset, bytes.
        const std::size_t half = extended.size() / 2;
        for (const std::size_t offset : {std::size_t{0}, half}) {
          std::vector<std::uint8_t> body(kExtendedXmpGuid.begin(), kExtendedXmpGuid.end());
          // Both numbers are four bytes with the highest first, as the shifts of 24, 16, 8 and 0
          // give them. The full length is the same in both pieces; the offset is 0 and then
          // `half`.
          for (const std::size_t number : {extended.size(), offset}) {
            for (int shift = 24; shift >= 0; shift -= 8)
              body.push_back(static_cast<std::uint8_t>(number >> shift));
          }
          // The second piece runs to the end and so takes the odd byte: 3401 bytes are split into
          // 1700 and 1701.
          const std::size_t end = offset == 0 ? half : extended.size();
          body.insert(body.end(), extended.begin() + static_cast<std::ptrdiff_t>(offset),
                      extended.begin() + static_cast<std::ptrdiff_t>(end));
          writeSegment(info, JPEG_APP0 + 1, std::string("http://ns.adobe.com/xmp/extension/\0", 35),
                       body);
        }
        jpeg_write_icc_profile(info, profile.data(), static_cast<unsigned int>(profile.size()));
        writeSegment(
            info, JPEG_APP0 + 13, std::string("Photoshop 3.0\0", 14),
            {'8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 8, 0x1C, 2, 0x78, 0, 3, 'H', 'i', '!'});
        writeSegment(info, JPEG_COM, "shot through blue glass", {});
      });
}

std::vector<std::uint8_t> jpegWithProfile(const Picture& picture,
                                          const std::vector<std::uint8_t>& profile) {
  return writeJpeg(picture, [&](j_compress_ptr info) {
    jpeg_write_icc_profile(info, profile.data(), static_cast<unsigned int>(profile.size()));
  });
}

// Keeps APP1 to APP15 and comments in file order. APP0, which holds JFIF and JFXX, is left out
// along with the tables, frames and scans.
std::vector<MarkerSegment> metadataSegments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<MarkerSegment> segments;
  for (MarkerSegment& segment : splitMarkers(jpeg)) {
    if ((segment.marker >= 0xE1 && segment.marker <= 0xEF) || segment.marker == 0xFE) {
      segments.push_back(std::move(segment));
    }
  }
  return segments;
}

}  // namespace unveil::testing
