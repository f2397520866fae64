#pragma once

// Files that carry metadata, made in code: the EXIF of a camera (with
// Orientation, pixel dimensions and a thumbnail), XMP, IPTC, comments,
// colour profiles of several sorts, and JPEG and PNG files holding them
// next to segments that must not be copied.

#include <cstdint>
#include <string>
#include <vector>

#include "camera_exif.h"
#include "jpeg_fixtures.h"
#include "picture.h"

namespace unveil::testing {

// A TIFF stream (as eXIf holds it): IFD0 with Make, Model, DateTime and
// Orientation 6; the EXIF IFD with ExposureTime 1/250, DateTimeOriginal
// and the pixel dimensions given; the GPS IFD with the latitude 35° 40'
// 12.34" N; and, when asked, IFD1 with a small JPEG thumbnail.
std::vector<std::uint8_t> cameraExif(std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                                     bool withThumbnail);

// The same with, besides, tags a TIFF has no exact place for: in IFD0 a
// tag that is not descriptive (HostComputer); in the EXIF IFD a tag
// libtiff does not know (0xEA1C, Padding), ExposureProgram as a LONG (a
// SHORT in EXIF), DateTimeDigitized shorter than its fixed 20 bytes, and
// SubjectDistance of denominator 0. The pixel dimensions are SHORTs here.
std::vector<std::uint8_t> cameraExifWithStrayTags(std::uint32_t pixelWidth,
                                                  std::uint32_t pixelHeight);

inline constexpr double kFixtureExposureTime = 1.0 / 250;
inline constexpr double kFixtureLatitude[3] = {35, 40, 1234.0 / 100};

struct ExifSummary {
  bool readable = false;
  int orientation = 0;
  std::string make;
  std::string model;
  std::string dateTime;
  std::string dateTimeOriginal;
  // Rationals as their quotients; 0 or none when absent.
  double exposureTime = 0;
  std::vector<double> latitude;
  std::string latitudeReference;
  long pixelWidth = -1;
  long pixelHeight = -1;
  bool hasThumbnail = false;
  // The stray tags of cameraExifWithStrayTags that are present.
  int strayTags = 0;

  bool operator==(const ExifSummary&) const = default;
};
ExifSummary summariseExif(const std::vector<std::uint8_t>& tiff);

// Profiles, as saved by Little CMS.
enum class FixtureProfile {
  // sRGB with its curves as tables of about 30000 entries: larger than one
  // JPEG segment holds, so it takes three chunks.
  LargeSrgb,
  // Little CMS's own sRGB (parametric curves).
  Srgb,
  // Wide-gamut primaries with gamma 2.2 curves, like Adobe RGB.
  WideGamut,
  // RGB from lookup tables only: no rTRC, gTRC, bTRC.
  LookupTable,
  // sRGB with its curves as tables of 1024 or 4096 entries, as cameras
  // embed them.
  SrgbTable1024,
  SrgbTable4096,
  // Grey, D50, whose kTRC is the sRGB curve as a table of 4096 entries.
  GreySrgb,
  // Little CMS's Lab identity (version 4): a profile of Lab pictures.
  Lab,
  // A CMYK output profile of lookup tables (AToB0, BToA0).
  Cmyk,
};
std::vector<std::uint8_t> fixtureProfile(FixtureProfile profile);

inline const std::string kFixtureXmp =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>"
    "<?xpacket end='w'?>";

// Every kind of segment a camera or an editor writes, in the order written,
// after the JFIF header (300 dots per inch): APP1 Exif, APP1 XMP, APP2 MPF
// (dropped), APP1 extended XMP, APP2 ICC_PROFILE (three chunks of
// FixtureProfile::LargeSrgb), APP13 Photoshop, APP0 JFXX (dropped), APP14
// Adobe (dropped), COM.
struct CameraJpeg {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> exif;
  std::vector<std::uint8_t> profile;
  // The segments a JPEG output keeps, in order, as splitMarkers gives them.
  std::vector<MarkerSegment> keptSegments;
};
CameraJpeg cameraJpeg(const Picture& picture);

// What a camera and a photo editor leave in a JPEG, without a JFIF header:
// the camera's EXIF (cameraExifWithMakerNote: maker note, 300 dots per
// inch, thumbnail), XMP whose extended part follows in two segments
// (xmpNote:HasExtendedXMP naming its GUID), a wide-gamut profile, IPTC and
// a comment.
inline const std::string kExtendedXmpGuid = "2B3E5A7C9D1F4E6A8B0C2D4E6F8A0B1C";
inline const std::string kExtendedXmpDescription = "Fog over the harbour at dawn";
std::vector<std::uint8_t> photographersJpeg(const Picture& picture,
                                            const CameraExifOptions& options);

// A JPEG of the picture whose only metadata is the profile.
std::vector<std::uint8_t> jpegWithProfile(const Picture& picture,
                                          const std::vector<std::uint8_t>& profile);

// The APP1 to APP15 and COM segments of a datastream, in order.
std::vector<MarkerSegment> metadataSegments(const std::vector<std::uint8_t>& jpeg);

}  // namespace unveil::testing
