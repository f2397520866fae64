#pragma once

// EXIF between the metadata's item (a TIFF stream, as a JPEG's APP1 holds
// it) and a TIFF file, whose picture directory is IFD0 and may point to the
// EXIF and GPS directories.
//
// Written: IFD0's descriptive tags (ImageDescription, Make, Model,
// Orientation 1 to 8, Software, DateTime, Artist, Copyright) and Windows'
// Rating, RatingPercent and XP texts become the picture's own tags; the
// EXIF, GPS and interoperability directories and the maker note are carried
// whole, as one block placed right after the file's header, in the EXIF's
// byte order (the file takes that order), so that every tag keeps its type,
// count and exact value and the maker note's own offsets stay true. IFD0's
// other tags describe the old encoding or are the TIFF's own (the
// resolution travels as the density), and the thumbnail shows the old
// pixels: they are left out.
//
// Read: the picture's tags above, and the EXIF and GPS directories through
// libtiff, which holds the EXIF directory's rationals as single-precision
// floats (the GPS directory's as doubles): reading takes each rational back
// as the simplest fraction that rounds to the held value, so 1/250 comes
// back as 1/250 and 28/10 as 14/5. Tags libtiff does not know and the
// interoperability directory are left out; a maker note's offsets are moved
// to where the note lies in the new EXIF.

#include <tiffio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unveil {

// The current directory's resolution as stored (ResolutionUnit inch when
// absent); nothing without a positive XResolution and YResolution.
struct TiffResolution {
  float x = 0;
  float y = 0;
  std::uint16_t unit = RESUNIT_INCH;
};
std::optional<TiffResolution> tiffResolution(TIFF* tiff);

// The EXIF's directories as a TIFF file carries them: a TIFF stream whose
// IFD0 holds only the pointers, to be written at the file's start (its
// header overwritten by the file's), and where the pointers lead.
struct ExifBlock {
  bool bigEndian = false;
  std::vector<std::uint8_t> stream;
  std::uint32_t exifDirectory = 0;
  std::uint32_t gpsDirectory = 0;
};

// Nothing when libexif cannot read the EXIF or it has neither directory.
std::optional<ExifBlock> exifBlockFor(const std::vector<std::uint8_t>& exif);

// Sets the picture's own tags of the EXIF's IFD0 on a directory being
// written; false when libtiff refuses.
bool setPictureTagsOfExif(TIFF* tiff, const std::vector<std::uint8_t>& exif);

// The EXIF of the file's first picture, whose directory is the current one:
// its descriptive tags and its EXIF and GPS directories as a stream in the
// file's byte order; empty when it has none of them. A directory libtiff
// cannot read is left out. libtiff is back on the first picture after it;
// false when it cannot go back. Tags of the EXIF directory that libtiff
// cannot give (a UserComment past its 16-bit count) are read from the file
// when they are texts or bytes of at most 4 MiB; the others are named in
// `leftOut`.
bool readExif(TIFF* tiff, std::vector<std::uint8_t>* exif, std::vector<std::string>* leftOut);

}  // namespace unveil
