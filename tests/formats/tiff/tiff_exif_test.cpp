// A camera's EXIF into a TIFF's own tags and its EXIF and GPS directories,
// and a TIFF's EXIF out to every format.

#include "tiff_exif.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "band_rows.h"
#include "exif_layout.h"
#include "file_io.h"
#include "format_registry.h"
#include "jpeg_format.h"
#include "metadata_fixtures.h"
#include "peak_memory.h"
#include "picture_codecs.h"
#include "test_files.h"
#include "test_pictures.h"
#include "tiff_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

std::uint16_t sampleAt(std::size_t index, int bits) {
  const std::size_t value = index * 7919 + index / 3;
  return static_cast<std::uint16_t>(bits == 16 ? value % 65536 : value % 256);
}

// libtiff's complaints while a file is read.
int keepComplaint(TIFF*, void* complaints, const char*, const char* format, va_list arguments) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, arguments);
  static_cast<std::vector<std::string>*>(complaints)->push_back(text);
  return 1;
}

struct ReadBack {
  std::vector<std::uint16_t> samples;
  std::vector<std::uint32_t> exifTags;
  std::vector<std::uint32_t> gpsTags;
  std::vector<std::string> complaints;
};

std::vector<std::uint32_t> tagsOfDirectory(TIFF* tiff) {
  std::vector<std::uint32_t> tags;
  for (int index = 0; index < TIFFGetTagListCount(tiff); ++index)
    tags.push_back(TIFFGetTagListEntry(tiff, index));
  return tags;
}

// Everything libtiff reads of the file: every row of its picture and the
// tags of its EXIF and GPS directories, with any warning or error.
ReadBack readWithLibtiff(const std::string& path, const BandLayout& layout) {
  ReadBack read;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepComplaint, &read.complaints);
  TIFFOpenOptionsSetWarningHandlerExtR(options, keepComplaint, &read.complaints);
  TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) return read;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) break;
    for (std::size_t sample = 0; sample < width * layout.samplesPerPixel(); ++sample) {
      read.samples.push_back(
          layout.bits == 16 ? reinterpret_cast<std::uint16_t*>(row.data())[sample] : row[sample]);
    }
  }
  std::uint64_t exifOffset = 0;
  std::uint64_t gpsOffset = 0;
  TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset);
  TIFFGetField(tiff, TIFFTAG_GPSIFD, &gpsOffset);
  if (exifOffset != 0 && TIFFReadEXIFDirectory(tiff, exifOffset))
    read.exifTags = tagsOfDirectory(tiff);
  if (gpsOffset != 0 && TIFFReadGPSDirectory(tiff, gpsOffset)) read.gpsTags = tagsOfDirectory(tiff);
  TIFFClose(tiff);
  return read;
}

// The camera's facts as fixtures state them; the exposure time at the
// single precision libtiff holds it in when `exact` is false.
void expectCameraFacts(const ExifSummary& exif, std::int32_t width, std::int32_t height, bool exact,
                       const std::string& name) {
  EXPECT_TRUE(exif.readable) << name;
  EXPECT_EQ(exif.make, "Unveil Camera Works") << name;
  EXPECT_EQ(exif.model, "Veil-1") << name;
  EXPECT_EQ(exif.orientation, 6) << name;
  EXPECT_EQ(exif.dateTime, "2026:12:15 09:30:00") << name;
  EXPECT_EQ(exif.dateTimeOriginal, "2026:12:14 18:05:59") << name;
  if (exact) {
    EXPECT_EQ(exif.exposureTime, kFixtureExposureTime) << name;
  } else {
    EXPECT_EQ(static_cast<float>(exif.exposureTime), static_cast<float>(kFixtureExposureTime))
        << name;
  }
  EXPECT_EQ(exif.latitude,
            std::vector<double>(std::begin(kFixtureLatitude), std::end(kFixtureLatitude)))
      << name;
  EXPECT_EQ(exif.latitudeReference, "N") << name;
  EXPECT_EQ(exif.pixelWidth, width) << name;
  EXPECT_EQ(exif.pixelHeight, height) << name;
  EXPECT_FALSE(exif.hasThumbnail) << name;
}

// The streamed writer puts the camera's EXIF and GPS directories right
// after the header, carried whole, and the picture's own directory after the
// last strip; libtiff reads the whole file without a complaint, libexif
// finds the camera's tags where EXIF puts them in a TIFF, and unveil's
// reader gives them back exactly. What describes a JPEG's compressed data
// (the pixel dimensions) has no place in a TIFF.
TEST(TiffExif, ACamerasExifBecomesTheTiffsOwnTagsAndDirectories) {
  const struct {
    const char* name;
    BandLayout layout;
  } roads[] = {
      {"8-bit RGB", {3, false, 8, {}}},
      {"16-bit RGB and alpha", {3, true, 16, {}}},
      {"16-bit grey", {1, false, 16, {}}},
  };
  // Wide enough for several strips, written seven rows at a time.
  constexpr std::int32_t kWidth = 3000;
  constexpr std::int32_t kHeight = 40;
  TemporaryFolder folder;
  for (const auto& road : roads) {
    PictureMetadata metadata;
    metadata.items = {{MetadataKind::Exif, cameraExif(999, 30, true), "", {}}};
    const std::size_t rowSamples = static_cast<std::size_t>(kWidth) * road.layout.samplesPerPixel();
    std::vector<std::uint16_t> samples(rowSamples * kHeight);
    for (std::size_t index = 0; index < samples.size(); ++index)
      samples[index] = sampleAt(index, road.layout.bits);
    const std::string path = folder / "camera.tif";
    {
      FileReplacement replacement(path);
      const std::unique_ptr<PictureWriter> writer =
          tiffFormat().openWriter(replacement, kWidth, kHeight, road.layout, metadata);
      const std::vector<std::uint8_t> rows = rowsOfSamples(samples, road.layout);
      for (std::int32_t top = 0; top < kHeight; top += 7) {
        writer->writeRows(rows.data() + top * road.layout.rowBytes(kWidth),
                          std::min(7, kHeight - top));
      }
      writer->finish();
      replacement.commit();
    }

    const ReadBack read = readWithLibtiff(path, road.layout);
    EXPECT_EQ(read.complaints, std::vector<std::string>{}) << road.name;
    EXPECT_TRUE(read.samples == samples) << road.name;
    EXPECT_EQ(read.exifTags,
              (std::vector<std::uint32_t>{EXIFTAG_EXPOSURETIME, EXIFTAG_DATETIMEORIGINAL}))
        << road.name;
    EXPECT_EQ(read.gpsTags, (std::vector<std::uint32_t>{GPSTAG_LATITUDEREF, GPSTAG_LATITUDE}))
        << road.name;

    // A TIFF file is itself the stream an EXIF item holds, where libexif
    // can read it (a stream of at most 64 KiB: the 8-bit file); EXIF's
    // rationals are exact there.
    const std::vector<std::uint8_t> file = contentsOf(path);
    if (file.size() < 0xFFFE)
      expectCameraFacts(summariseExif(file), -1, -1, true,
                        std::string(road.name) + ", in the file");

    // Read back, the EXIF has what a JPEG would need of it.
    const PictureMetadata metadataRead = readerOfFile(tiffFormat(), path)->metadata();
    const MetadataItem* item = metadataRead.find(MetadataKind::Exif);
    ASSERT_NE(item, nullptr) << road.name;
    expectCameraFacts(summariseExif(item->bytes), kWidth, kHeight, true,
                      std::string(road.name) + ", read");
  }
}

// The EXIF directory goes whole, as the camera wrote it: tags libtiff does
// not know or would refuse (another type, another count) are kept for the
// readers that know them; of IFD0 only the picture's own tags are kept.
TEST(TiffExif, TheExifDirectoryIsCarriedAsTheCameraWroteIt) {
  PictureMetadata metadata;
  metadata.items = {{MetadataKind::Exif, cameraExifWithStrayTags(999, 30), "", {}}};
  const std::vector<std::uint8_t> file = tiffFormat().encode(gradient(40, 30), metadata);
  // Padding (0xEA1C), ExposureProgram as a LONG, a short DateTimeDigitized
  // and a zero denominator; not IFD0's HostComputer.
  EXPECT_EQ(summariseExif(file).strayTags, 4);
}

// A TIFF written by another program, here through libtiff in big-endian
// order, and one written by unveil from a camera JPEG: their EXIF reaches
// JPEG, PNG and TIFF outputs, made true of the result.
TEST(TiffExif, ATiffsExifReachesEveryFormat) {
  TemporaryFolder folder;
  const std::string other = folder / "other.tif";
  {
    TIFF* tiff = TIFFOpen(other.c_str(), "wb");
    ASSERT_NE(tiff, nullptr);
    std::uint64_t exifOffset = 0;
    std::uint64_t gpsOffset = 0;
    TIFFCreateEXIFDirectory(tiff);
    TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, kFixtureExposureTime);
    TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2026:12:14 18:05:59");
    TIFFSetField(tiff, EXIFTAG_PIXELXDIMENSION, 4000u);
    TIFFSetField(tiff, EXIFTAG_PIXELYDIMENSION, 3000u);
    ASSERT_TRUE(TIFFWriteCustomDirectory(tiff, &exifOffset));
    TIFFFreeDirectory(tiff);  // libtiff leaves a custom directory's values to us
    TIFFCreateGPSDirectory(tiff);
    TIFFSetField(tiff, GPSTAG_LATITUDEREF, "N");
    TIFFSetField(tiff, GPSTAG_LATITUDE, kFixtureLatitude);
    ASSERT_TRUE(TIFFWriteCustomDirectory(tiff, &gpsOffset));
    TIFFFreeDirectory(tiff);  // libtiff leaves a custom directory's values to us
    TIFFCreateDirectory(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 40u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 30u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8u);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Unveil Camera Works");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Veil-1");
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
    TIFFSetField(tiff, TIFFTAG_DATETIME, "2026:12:15 09:30:00");
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
    std::vector<std::uint8_t> row(40 * 3, 128);
    for (std::uint32_t y = 0; y < 30; ++y) ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
    TIFFClose(tiff);
  }
  const Picture picture = gradient(40, 30);
  const std::string fromCamera = folder / "camera.tif";
  const std::vector<std::uint8_t> camera = cameraJpeg(picture).bytes;
  writeFile(fromCamera, tiffFormat().encode(picture, jpegFormat().openReader(camera)->metadata()));

  for (const std::string& input : {other, fromCamera}) {
    const PictureMetadata metadata =
        metadataForResult(readerOfFile(tiffFormat(), input)->metadata(), 40, 30);
    for (const PictureFormat* format : pictureFormats()) {
      const std::string name = input + " to " + std::string(format->name());
      const std::vector<std::uint8_t> file = format->encode(picture, metadata);
      const PictureMetadata written = format->openReader(file)->metadata();
      const MetadataItem* item = written.find(MetadataKind::Exif);
      ASSERT_NE(item, nullptr) << name;
      expectCameraFacts(summariseExif(item->bytes), 40, 30, true, name);
    }
  }
}

// A small RGB TIFF through libtiff, with what `tags` sets in the EXIF and
// GPS directories, and `exifOffset` in place of the EXIF directory's when
// given.
template <typename ExifTags, typename GpsTags>
void writeTiffWithDirectories(const std::string& path, ExifTags exifTags, GpsTags gpsTags,
                              std::uint64_t exifOffset = 0) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  std::uint64_t gpsOffset = 0;
  TIFFCreateEXIFDirectory(tiff);
  exifTags(tiff);
  if (exifOffset == 0) {
    ASSERT_TRUE(TIFFWriteCustomDirectory(tiff, &exifOffset));
  }
  TIFFFreeDirectory(tiff);  // libtiff leaves a custom directory's values to us
  TIFFCreateGPSDirectory(tiff);
  gpsTags(tiff);
  ASSERT_TRUE(TIFFWriteCustomDirectory(tiff, &gpsOffset));
  TIFFFreeDirectory(tiff);  // libtiff leaves a custom directory's values to us
  TIFFCreateDirectory(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4u);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
  TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
  std::vector<std::uint8_t> row(4 * 3, 200);
  for (std::uint32_t y = 0; y < 2; ++y) ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
  TIFFClose(tiff);
}

// The rational of a tag as libexif reads the stream.
std::pair<long, long> rationalIn(const std::vector<std::uint8_t>& stream, ExifIfd ifd, int tag) {
  ExifData* data = exif_data_new();
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  std::vector<unsigned char> payload{'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), stream.begin(), stream.end());
  exif_data_load_data(data, payload.data(), static_cast<unsigned int>(payload.size()));
  const ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
  std::pair<long, long> rational{0, 0};
  if (entry != nullptr && entry->format == EXIF_FORMAT_RATIONAL) {
    const ExifRational value = exif_get_rational(entry->data, exif_data_get_byte_order(data));
    rational = {value.numerator, value.denominator};
  } else if (entry != nullptr && entry->format == EXIF_FORMAT_SRATIONAL) {
    const ExifSRational value = exif_get_srational(entry->data, exif_data_get_byte_order(data));
    rational = {value.numerator, value.denominator};
  }
  exif_data_unref(data);
  return rational;
}

// libtiff holds the EXIF directory's rationals as floats and the GPS
// directory's as doubles; each comes back as the simplest fraction that
// rounds to what libtiff holds, signed where the tag is.
TEST(TiffExif, RationalsComeBackAsTheSimplestFractionOfTheHeldValue) {
  TemporaryFolder folder;
  const std::string path = folder / "rationals.tif";
  writeTiffWithDirectories(
      path,
      [](TIFF* tiff) {
        TIFFSetField(tiff, EXIFTAG_FNUMBER, 28.0 / 10);
        TIFFSetField(tiff, EXIFTAG_EXPOSUREBIASVALUE, -1.0 / 3);
        TIFFSetField(tiff, EXIFTAG_APERTUREVALUE, 4970854.0 / 1000000);
        TIFFSetField(tiff, EXIFTAG_SUBJECTDISTANCE, 0.0);
      },
      [](TIFF* tiff) {
        TIFFSetField(tiff, GPSTAG_ALTITUDE, 12345678.0 / 1000);
        TIFFSetField(tiff, GPSTAG_DOP, 1.0 / 3);
      });
  const PictureMetadata metadata = readerOfFile(tiffFormat(), path)->metadata();
  ASSERT_NE(metadata.find(MetadataKind::Exif), nullptr);
  const std::vector<std::uint8_t>& stream = metadata.find(MetadataKind::Exif)->bytes;
  const struct {
    const char* name;
    ExifIfd ifd;
    int tag;
    std::pair<long, long> expected;
  } cases[] = {
      {"FNumber 28/10", EXIF_IFD_EXIF, EXIFTAG_FNUMBER, {14, 5}},
      {"ExposureBiasValue -1/3", EXIF_IFD_EXIF, EXIFTAG_EXPOSUREBIASVALUE, {-1, 3}},
      {"SubjectDistance 0", EXIF_IFD_EXIF, EXIFTAG_SUBJECTDISTANCE, {0, 1}},
      {"GPSAltitude 12345678/1000", EXIF_IFD_GPS, GPSTAG_ALTITUDE, {6172839, 500}},
      {"GPSDOP 1/3", EXIF_IFD_GPS, GPSTAG_DOP, {1, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(rationalIn(stream, c.ifd, c.tag), c.expected) << c.name;
  // Finer than a float: the same float again.
  const auto aperture = rationalIn(stream, EXIF_IFD_EXIF, EXIFTAG_APERTUREVALUE);
  ASSERT_NE(aperture.second, 0);
  EXPECT_EQ(static_cast<float>(static_cast<double>(aperture.first) / aperture.second),
            static_cast<float>(4970854.0 / 1000000));
}

// An EXIF directory that is not there is left out; the picture, its GPS
// directory and its other metadata are read as ever.
TEST(TiffExif, AnUnreadableExifDirectoryIsLeftOut) {
  TemporaryFolder folder;
  const std::string path = folder / "lost.tif";
  writeTiffWithDirectories(
      path, [](TIFF*) {}, [](TIFF* tiff) { TIFFSetField(tiff, GPSTAG_LATITUDEREF, "S"); },
      1u << 30);
  const std::unique_ptr<PictureReader> reader = readerOfFile(tiffFormat(), path);
  std::vector<std::uint8_t> rows(4 * 2 * 3);
  EXPECT_EQ(reader->readRows(rows.data(), 2), 2);
  EXPECT_EQ(rows, std::vector<std::uint8_t>(rows.size(), 200));
  const MetadataItem* exif = reader->metadata().find(MetadataKind::Exif);
  ASSERT_NE(exif, nullptr);
  EXPECT_EQ(summariseExif(exif->bytes).latitudeReference, "S");
}

// libtiff refuses a text of another length than the one it fixes and a tag
// of another type than its own: the first is read from the file as stored,
// the second is named as left out, for the report.
TEST(TiffExif, TagsLibtiffCannotGiveAreReadAsStoredOrNamed) {
  PictureMetadata metadata;
  metadata.items = {{MetadataKind::Exif, cameraExifWithStrayTags(40, 30), "", {}}};
  const std::vector<std::uint8_t> file = tiffFormat().encode(gradient(40, 30), metadata);
  const PictureMetadata read = tiffFormat().openReader(file)->metadata();
  const MetadataItem* exif = read.find(MetadataKind::Exif);
  ASSERT_NE(exif, nullptr);
  const std::optional<StoredTiffStream> stream = StoredTiffStream::of(exif->bytes);
  ASSERT_TRUE(stream.has_value());
  const std::optional<std::uint32_t> directory = stream->directoryOf(kExifDirectoryTag);
  ASSERT_TRUE(directory.has_value());
  // DateTimeDigitized, shorter than EXIF's 20 bytes.
  const std::optional<StoredEntry> digitized = stream->entry(*directory, 0x9004);
  ASSERT_TRUE(digitized.has_value());
  EXPECT_LT(digitized->valueBytes, 20u);
  ASSERT_EQ(read.leftOut.size(), 1u);
  EXPECT_EQ(read.leftOut[0].what, "ExposureProgram (0x8822)");
}

struct RawEntry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

// A little-endian 1 × 1 grey TIFF with `pictureTags` among IFD0's (tags
// from 280 to 34664, in order) and, when there are any, an EXIF directory
// of `exifTags`.
std::vector<std::uint8_t> tinyTiff(const std::vector<RawEntry>& pictureTags,
                                   const std::vector<RawEntry>& exifTags) {
  std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put = [&](std::uint32_t value, int size) {
    for (int index = 0; index < size; ++index)
      bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
  };
  const auto entry = [&](const RawEntry& raw) {
    put(raw.tag, 2);
    put(raw.type, 2);
    put(raw.count, 4);
    put(raw.value, 4);
  };
  std::vector<RawEntry> entries = {
      {TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, 1},
      {TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, 1},
      {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 8},
      {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_NONE},
      {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK},
      {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, 0},
      {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 1},
      {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, 1},
      {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, 1},
  };
  entries.insert(entries.end(), pictureTags.begin(), pictureTags.end());
  if (!exifTags.empty()) entries.push_back({TIFFTAG_EXIFIFD, TIFF_LONG, 1, 0});
  const auto pixelAt = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
  entries[5].value = pixelAt;
  if (!exifTags.empty()) entries.back().value = pixelAt + 2;
  put(static_cast<std::uint32_t>(entries.size()), 2);
  for (const RawEntry& raw : entries) entry(raw);
  put(0, 4);
  put(0x80, 2);
  if (exifTags.empty()) return bytes;
  put(static_cast<std::uint32_t>(exifTags.size()), 2);
  for (const RawEntry& raw : exifTags) entry(raw);
  put(0, 4);
  return bytes;
}

// A value is allocated only when the file holds it: 65,000 claimed 4 MiB
// values in a 780 KB file took 25 s, each allocated and zeroed in turn
// before the read failed. They are named as left out, at no cost.
TEST(TiffExif, ValuesClaimedBeyondTheFileAreNamedWithoutBeingAllocated) {
  std::vector<RawEntry> claims;
  for (std::uint16_t index = 0; index < 3; ++index)
    claims.push_back({static_cast<std::uint16_t>(0xC000 + index), TIFF_UNDEFINED, 4u << 20, 8});
  const std::vector<std::uint8_t> file = tinyTiff({}, claims);
  // Reading takes about 2 MiB; one claimed value allocated would add 4.
  // Measured first: memory freed by a read in this process would stay
  // resident and serve the next one unseen.
  if (!kUnderAddressSanitizer) {
    EXPECT_LT(peakGrowthMibOf([&] { tiffFormat().openReader(file)->metadata(); }), 4);
  }
  const PictureMetadata read = tiffFormat().openReader(file)->metadata();
  ASSERT_EQ(read.leftOut.size(), 3u);
  EXPECT_EQ(read.leftOut[0].what, "0xC000");
}

// libtiff leaves a value larger than it may allocate at once unread: a
// metadata tag's is named as left out, for the report, and the picture is
// read all the same. (The file is sparse: 300 MiB long, a few bytes on
// disk.)
TEST(TiffExif, AMetadataTagTooLargeToReadIsNamed) {
  constexpr std::uint32_t kValueAt = 4096;
  constexpr std::uint32_t kPacketBytes = 300u << 20;
  TemporaryFolder folder;
  const std::string path = folder / "large-xmp.tif";
  writeFile(path, tinyTiff({{TIFFTAG_XMLPACKET, TIFF_BYTE, kPacketBytes, kValueAt}}, {}));
  std::filesystem::resize_file(path, std::uint64_t{kValueAt} + kPacketBytes);
  const auto reader = readerOfFile(tiffFormat(), path);
  EXPECT_EQ(reader->metadata().find(MetadataKind::Xmp), nullptr);
  ASSERT_EQ(reader->metadata().leftOut.size(), 1u);
  EXPECT_EQ(reader->metadata().leftOut[0].kind, MetadataKind::Xmp);
  EXPECT_EQ(reader->metadata().leftOut[0].what,
            "XMP packet of 300 MiB (more than the 256 MiB a TIFF tag may take)");
  std::uint8_t pixel = 0;
  EXPECT_EQ(reader->readRows(&pixel, 1), 1);
  EXPECT_EQ(pixel, 0x80);
}

// An EXIF longer than libexif reads (a PNG's may be) cannot be laid out
// for a TIFF without losing what lies beyond: it is left out whole, and
// the format says why.
TEST(TiffExif, AnExifTooLongToLayOutIsLeftOutAndSaysWhy) {
  ExifData* data = exif_data_new();
  ExifEntry* comment = exif_entry_new();
  comment->tag = EXIF_TAG_USER_COMMENT;
  comment->format = EXIF_FORMAT_UNDEFINED;
  comment->components = comment->size = 80000;
  comment->data = static_cast<unsigned char*>(std::calloc(comment->size, 1));
  exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], comment);
  exif_entry_unref(comment);
  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &saved, &size);
  exif_data_unref(data);
  ASSERT_GT(size, 80000u);
  const MetadataItem exif{MetadataKind::Exif, {saved + 6, saved + size}, "", {}};
  std::free(saved);
  EXPECT_EQ(tiffFormat().whyLeftOut(exif),
            "more than the 65528 bytes a TIFF's EXIF directories are made of (" +
                std::to_string(exif.bytes.size()) + " bytes)");
  PictureMetadata metadata;
  metadata.items = {exif};
  const std::vector<std::uint8_t> file = tiffFormat().encode(gradient(40, 30), metadata);
  EXPECT_EQ(tiffFormat().openReader(file)->metadata().find(MetadataKind::Exif), nullptr);
}

}  // namespace
}  // namespace unveil
